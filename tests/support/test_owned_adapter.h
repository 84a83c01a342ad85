#pragma once
// A data adapter the test owns and scripts by overriding what it needs: every
// call answers 0 and touches nothing; and companions that only let such
// adapters go (a test or fuzz target, not the listener, made them).
#include "connections/companion_calls.h"

namespace rvx::test {

class QuietDataAdapter : public DataAdapter {
public:
    int OpenPort(int, const char*) override { return 0; }
    int ClosePort() override { return 0; }
    int GetModelName(char*, int) override { return 0; }
    int GetTypeDesignator(char*, int) override { return 0; }
    int GetCPC(char*, int) override { return 0; }
    int GetIMEINumber(char*, int) override { return 0; }
    int GetHWID(char*, int) override { return 0; }
    int GetSWVersion(char*, int) override { return 0; }
    int GetPsnNumber(char*, int) override { return 0; }
    int GetSelfTestResult(int, int*) override { return 0; }
    int GetHardwareTest(int, int*) override { return 0; }
    int RestartPhone() override { return 0; }
    int GetLastErrorText(char*, int) override { return 0; }
};

class ReleaseOnlyCompanions final : public CompanionCalls {
public:
    int CreateDataAdapter(DataAdapter**, int) override { return 1; }
    int ReleaseDataAdapter(DataAdapter** adapter) override {
        *adapter = nullptr;
        return 0;
    }
    PhoneDetect* CreatePhoneDetect() override { return nullptr; }
    void ReleasePhoneDetect(PhoneDetect*) override {}
    int GetMapingList(DeviceInfoSink*) override { return 1; }
};

}  // namespace rvx::test
