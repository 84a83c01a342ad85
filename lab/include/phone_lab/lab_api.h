#pragma once
// Linkage of the lab-state library's C functions.
#if defined(_WIN32)
#if defined(PHONE_LAB_BUILDING)
#define PHONE_LAB_API __declspec(dllexport)
#else
#define PHONE_LAB_API __declspec(dllimport)
#endif
#else
#define PHONE_LAB_API __attribute__((visibility("default")))
#endif

// Results of the lab's own functions and of companion calls the lab refuses.
// An injected fault returns the result it was given instead.
enum PhoneLabResult {
    PHONE_LAB_OK = 0,
    PHONE_LAB_NO_PHONE = 3,        // no phone on that port, or the phone left
    PHONE_LAB_NOT_OPEN = 4,        // the adapter's port is not open
    PHONE_LAB_BAD_ARGUMENT = 5,    // null pointer, size below 1, unknown key or call name, bad value
    PHONE_LAB_UNKNOWN_PHONE = 6,   // no phone with that number
    PHONE_LAB_UNKNOWN_HANDLE = 7,  // no live instance behind the handle
    PHONE_LAB_NO_FILE = 8,         // a flash file of the set does not exist
    PHONE_LAB_INTERNAL_ERROR = 9,  // the lab failed inside (out of memory)
    PHONE_LAB_BUSY = 10            // the port (data or flash) or the flasher is already in use
};
