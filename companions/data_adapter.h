#pragma once
// PhoneAdapter: the data link to one connected phone.
#include "companions/companion_api.h"

// Text reads fill `buffer` (at most `size` bytes, zero-terminated) in the
// system ANSI code page. Integer results are 0 on success.
class DataAdapter {
public:
    virtual int OpenPort(int port, const char* connectionId) = 0;
    virtual int ClosePort() = 0;
    virtual int GetModelName(char* buffer, int size) = 0;
    virtual int GetTypeDesignator(char* buffer, int size) = 0;
    virtual int GetCPC(char* buffer, int size) = 0;
    virtual int GetIMEINumber(char* buffer, int size) = 0;
    virtual int GetHWID(char* buffer, int size) = 0;
    virtual int GetSWVersion(char* buffer, int size) = 0;
    virtual int GetPsnNumber(char* buffer, int size) = 0;
    virtual int GetSelfTestResult(int index, int* outcome) = 0;
    virtual int GetHardwareTest(int index, int* outcome) = 0;
    // 0 restarted, 202 timed out, other: failed and GetLastErrorText says why.
    virtual int RestartPhone() = 0;
    virtual int GetLastErrorText(char* buffer, int size) = 0;
};

extern "C" {
// Export ordinal 1: a new instance for the serial port into *adapter; 0 on success.
RVX_COMPANION_API int CreateDataAdapter(DataAdapter** adapter, int port);
// Export ordinal 2: releases *adapter (after ClosePort) and nulls it.
RVX_COMPANION_API int ReleaseDataAdapter(DataAdapter** adapter);
}

// Buffer sizes the module passes, as the maker's library expects them.
constexpr int kModelNameBufferSize = 100;
constexpr int kShortTextBufferSize = 50;
constexpr int kIdentityTextBufferSize = 256;
