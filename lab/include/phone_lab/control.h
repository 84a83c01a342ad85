#pragma once
// Control of the phone lab: the simulated phones the companion libraries
// report, the faults they inject and the calls they count. Tests call these
// directly; a lab file (see docs/phone-lab.md) does the same for any host.
//
// Phones are numbered by the caller (1 and up). Texts are UTF-8; the
// companions hand them out in the ANSI code page or as wide text. Field keys
// are those of the lab file: model, type_designator, cpc, imei, hwid,
// sw_version, psn, usb_name, port, port_name, device_name, present, mapped,
// data_link (0: a device of another make, whose reads all fail),
// restart, restart_error, self_test.<index>, hardware_test.<number>,
// hardware_test_ms, leave_after (a call name: the phone leaves once it
// answered it), next_type_designator (the designator once it was read), and for
// flashing mode flash_port, flash_device_name, flash_appears, flash_listed,
// flash_script, flash_fail_after, flash_after_close, flash_version,
// restart_ms, flash_appear_ms, flash_status_ms, reboot_ms. Read only:
// connection, mode, flashed_file.<slot>, flashed_slot.<slot>, flashed_flags.
// Outcome keys take a list such as "11, 0": each call takes the next value,
// the last one repeats.
#include "phone_lab/lab_api.h"

#define PHONE_LAB_ANY_PHONE 0
#define PHONE_LAB_ONCE 1
#define PHONE_LAB_ALWAYS (-1)

#ifdef __cplusplus
extern "C" {
#endif

// No phones, no faults, counters and lab file reports at 0, no lab file (the
// control API alone defines the lab from here on), the clock at its
// setting. Every restart cycle has ended when it returns.
PHONE_LAB_API int PhoneLab_Reset(void);

// Creates phone `phone` (or replaces it) with the defaults of `model`,
// detached.
PHONE_LAB_API int PhoneLab_AddPhone(int phone, const char* model);
PHONE_LAB_API int PhoneLab_RemovePhone(int phone);
// Plugs the phone in / pulls it out. Adapters opened before a departure keep
// failing after the phone returns, as a real serial link would.
PHONE_LAB_API int PhoneLab_Attach(int phone);
PHONE_LAB_API int PhoneLab_Detach(int phone);

PHONE_LAB_API int PhoneLab_SetField(int phone, const char* key, const char* value);
// The field's text, zero-terminated; PHONE_LAB_BAD_ARGUMENT when it does not
// fit. The extra key "connection" gives the connection id of the adapter
// open on the phone, empty when none is.
PHONE_LAB_API int PhoneLab_GetField(int phone, const char* key, char* buffer, int size);

// The next `times` calls named `call` (or every one, PHONE_LAB_ALWAYS) that
// concern `phone` (any phone: PHONE_LAB_ANY_PHONE) return `result` and leave
// their outputs untouched. Call names as the companions spell them, e.g.
// "OpenPort", "GetDeviceList", "GetMapingList".
PHONE_LAB_API int PhoneLab_InjectFault(const char* call, int phone, int result, int times);
PHONE_LAB_API int PhoneLab_ClearFaults(void);

// Calls named `call` since the last reset, for one phone or for all
// (PHONE_LAB_ANY_PHONE); -1 for an unknown name.
PHONE_LAB_API int PhoneLab_CallCount(const char* call, int phone);
PHONE_LAB_API int PhoneLab_ResetCounters(void);

// DataAdapter instances created and not yet released.
PHONE_LAB_API int PhoneLab_LiveAdapterCount(void);

// Lets the lab file at `path` (UTF-8) define the lab; null or empty: none.
PHONE_LAB_API int PhoneLab_UseLabFile(const char* path);
// The lab file in use (UTF-8), empty when none is.
PHONE_LAB_API int PhoneLab_LabFilePath(char* buffer, int size);
// How many malformed lab file contents were reported on standard error.
PHONE_LAB_API int PhoneLab_LabFileReportCount(void);

// The lab's delays (restart, flashing mode, status codes, reboot) run
// `factor` times faster than real time (0.001 to 100000). It starts at the
// test_clock_factor of service_module.cfg beside the lab libraries, the
// setting that speeds up the module too, and Reset returns to it. A test
// that links the module's core speeds up both with
// phone_lab::SetSharedClockFactor (phone_lab/shared_clock.hpp).
PHONE_LAB_API int PhoneLab_SetClockFactor(double factor);
PHONE_LAB_API double PhoneLab_ClockFactor(void);

// VarnUsbFlash instances created and not yet released.
PHONE_LAB_API int PhoneLab_LiveFlasherCount(void);
// Listeners subscribed with "ListenForUsb" or "ListenMessages"; -1 for any
// other name.
PHONE_LAB_API int PhoneLab_SubscriberCount(const char* call);

#ifdef __cplusplus
}
#endif
