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

// The six exports, each with the bytes its stdcall arguments take, in the
// order above. Written only here: the build reads this list for the .def,
// the version script and the export-table test.
#define RVX_MODULE_EXPORTS(X)            \
    X(CreateManufacturerInterface, 4)    \
    X(CreateManufacturerInterfaceExt, 4) \
    X(DeleteManufacturerInterface, 4)    \
    X(DeleteManufacturerInterfaceExt, 4) \
    X(SetConnectionAlertInterface, 4)    \
    X(SetReportServerAccessInterface, 4)

// The names a host looks the exports up by: Windows exports the decorated
// stdcall names only.
#if defined(_WIN32)
#define RVX_EXPORT_NAME(name, bytes) "_" #name "@" #bytes,
constexpr const wchar_t* kModuleFileName = L"rvx_service_module_00006.dll";
#else
#define RVX_EXPORT_NAME(name, bytes) #name,
constexpr const wchar_t* kModuleFileName = L"librvx_service_module_00006.so";
#endif
constexpr const char* kModuleExportNames[] = {RVX_MODULE_EXPORTS(RVX_EXPORT_NAME)};
#undef RVX_EXPORT_NAME
