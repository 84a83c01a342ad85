#pragma once
// The module's six exports. On Windows they are exported by their decorated
// stdcall names only ("_CreateManufacturerInterface@4", ...); on Linux under
// these plain names.
#include "rvx/manufacturer.h"

#if defined(RVX_BUILDING_MODULE) && !defined(_WIN32)
#define RVX_MODULE_API __attribute__((visibility("default")))
#else
#define RVX_MODULE_API
#endif

extern "C" {
RVX_MODULE_API IPelmManufacturer* RVX_STDCALL CreateManufacturerInterface(IHostCallback* host);
RVX_MODULE_API IPelmManufacturerExt* RVX_STDCALL CreateManufacturerInterfaceExt(IHostCallback* host);
RVX_MODULE_API int RVX_STDCALL DeleteManufacturerInterface(IPelmManufacturer* object);
RVX_MODULE_API int RVX_STDCALL DeleteManufacturerInterfaceExt(IPelmManufacturerExt* object);
RVX_MODULE_API IConnectionAlert* RVX_STDCALL SetConnectionAlertInterface(IConnectionAlert* sink);
RVX_MODULE_API void* RVX_STDCALL SetReportServerAccessInterface(void* pointer);
}

// Function pointer types for hosts that look the exports up at run time.
typedef IPelmManufacturer*(RVX_STDCALL* CreateManufacturerInterfaceFn)(IHostCallback*);
typedef IPelmManufacturerExt*(RVX_STDCALL* CreateManufacturerInterfaceExtFn)(IHostCallback*);
typedef int(RVX_STDCALL* DeleteManufacturerInterfaceFn)(IPelmManufacturer*);
typedef int(RVX_STDCALL* DeleteManufacturerInterfaceExtFn)(IPelmManufacturerExt*);
typedef IConnectionAlert*(RVX_STDCALL* SetConnectionAlertInterfaceFn)(IConnectionAlert*);
typedef void*(RVX_STDCALL* SetReportServerAccessInterfaceFn)(void*);

// The six names a host looks the exports up by, in the order above.
#if defined(_WIN32)
constexpr const char* kModuleExportNames[6] = {
    "_CreateManufacturerInterface@4",    "_CreateManufacturerInterfaceExt@4", "_DeleteManufacturerInterface@4",
    "_DeleteManufacturerInterfaceExt@4", "_SetConnectionAlertInterface@4",    "_SetReportServerAccessInterface@4"};
constexpr const wchar_t* kModuleFileName = L"rvx_service_module_00006.dll";
#else
constexpr const char* kModuleExportNames[6] = {
    "CreateManufacturerInterface",    "CreateManufacturerInterfaceExt", "DeleteManufacturerInterface",
    "DeleteManufacturerInterfaceExt", "SetConnectionAlertInterface",    "SetReportServerAccessInterface"};
constexpr const wchar_t* kModuleFileName = L"librvx_service_module_00006.so";
#endif
