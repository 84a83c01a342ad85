#pragma once
// What the simulated companion libraries ask of the lab state. Each function
// counts its call, applies an injected fault and works on the shared lab
// under its lock. Only plain values and caller-owned buffers pass.
#include <wchar.h>

#include "companions/usb_flash.h"
#include "phone_lab/lab_api.h"

// Every call the lab counts and can fault, named as the companions name them.
enum PhoneLabCall {
    PHONE_LAB_CREATE_DATA_ADAPTER,
    PHONE_LAB_RELEASE_DATA_ADAPTER,
    PHONE_LAB_OPEN_PORT,
    PHONE_LAB_CLOSE_PORT,
    PHONE_LAB_GET_MODEL_NAME,
    PHONE_LAB_GET_TYPE_DESIGNATOR,
    PHONE_LAB_GET_CPC,
    PHONE_LAB_GET_IMEI_NUMBER,
    PHONE_LAB_GET_HWID,
    PHONE_LAB_GET_SW_VERSION,
    PHONE_LAB_GET_PSN_NUMBER,
    PHONE_LAB_GET_SELF_TEST_RESULT,
    PHONE_LAB_GET_HARDWARE_TEST,
    PHONE_LAB_RESTART_PHONE,
    PHONE_LAB_GET_LAST_ERROR_TEXT,
    PHONE_LAB_CREATE_PHONE_DETECT,
    PHONE_LAB_RELEASE_PHONE_DETECT,
    PHONE_LAB_GET_DEVICE_LIST,
    PHONE_LAB_GET_MAPING_LIST,
    PHONE_LAB_CREATE_VARN_USB_FLASH,
    PHONE_LAB_RELEASE_VARN_USB_FLASH,
    PHONE_LAB_LISTEN_MESSAGES,
    PHONE_LAB_CANCEL_LISTEN_MESSAGES,
    PHONE_LAB_LISTEN_FOR_USB,
    PHONE_LAB_CANCEL_LISTEN_FOR_USB,
    PHONE_LAB_GET_PORT_INFO,
    PHONE_LAB_OPEN_DEVICE,
    PHONE_LAB_FLASH_DEVICE,
    PHONE_LAB_CLOSE_DEVICE,
    PHONE_LAB_CALL_COUNT
};

// Receives one port mapping record; the texts live only during the call.
typedef void (*PhoneLabPortVisitor)(void* context, const wchar_t* portName, const wchar_t* deviceName);

#ifdef __cplusplus
extern "C" {
#endif

// DataAdapter instances are lab handles (above 0).
PHONE_LAB_API int PhoneLabService_CreateAdapter(int port, int* handle);
PHONE_LAB_API int PhoneLabService_ReleaseAdapter(int handle);
PHONE_LAB_API int PhoneLabService_OpenPort(int handle, int port, const char* connectionId);
PHONE_LAB_API int PhoneLabService_ClosePort(int handle);
// `call`: one of the seven text reads; ANSI text, cut to fit `size` bytes.
PHONE_LAB_API int PhoneLabService_ReadText(int handle, int call, char* buffer, int size);
// `call`: PHONE_LAB_GET_SELF_TEST_RESULT or PHONE_LAB_GET_HARDWARE_TEST.
PHONE_LAB_API int PhoneLabService_RunTest(int handle, int call, int index, int* outcome);
PHONE_LAB_API int PhoneLabService_Restart(int handle);
PHONE_LAB_API int PhoneLabService_LastErrorText(int handle, char* buffer, int size);

// 0 when a PhoneDetect instance may be made.
PHONE_LAB_API int PhoneLabService_CreateDetect(void);
PHONE_LAB_API void PhoneLabService_ReleaseDetect(void);
PHONE_LAB_API int PhoneLabService_CountDevices(const char* const* names, int nameCount, int* count);

// Visits the mapped ports after the lab lock is released.
PHONE_LAB_API int PhoneLabService_VisitPorts(PhoneLabPortVisitor visit, void* context);

// The flashing library. Flashers are lab handles (above 0). Listeners are
// called on the lab's own threads, never with the lab locked.
PHONE_LAB_API int PhoneLabService_CreateFlasher(int* handle);
// Closes the flasher's device and waits for a status callback of it that
// runs on another thread.
PHONE_LAB_API int PhoneLabService_ReleaseFlasher(int handle);
// `call`: PHONE_LAB_LISTEN_MESSAGES or PHONE_LAB_LISTEN_FOR_USB.
PHONE_LAB_API int PhoneLabService_Listen(int call, EventListener* listener);
// `call`: PHONE_LAB_CANCEL_LISTEN_MESSAGES or PHONE_LAB_CANCEL_LISTEN_FOR_USB.
// Once it returns the listener gets no notice, and none is running on
// another thread.
PHONE_LAB_API int PhoneLabService_CancelListen(int call, EventListener* listener);
// Visits the listed flash ports (open text, device name) after the lab lock
// is released.
PHONE_LAB_API int PhoneLabService_VisitFlashPorts(PhoneLabPortVisitor visit, void* context);
PHONE_LAB_API int PhoneLabService_OpenDevice(int handle, const wchar_t* text);
PHONE_LAB_API int PhoneLabService_FlashDevice(int handle, const VarnFlashFiles* files, EventListener* listener);
PHONE_LAB_API int PhoneLabService_CloseDevice(int handle);

#ifdef __cplusplus
}
#endif
