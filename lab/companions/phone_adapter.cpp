// PhoneAdapter: each DataAdapter is a lab handle; the lab does the work.
#include <memory>

#include "companions/data_adapter.h"
#include "lab/companions/instance_registry.h"
#include "phone_lab/service.h"

namespace {

// Holds only the lab handle, so each call passes it on and returns the lab's own result.
// Destroying the object does not tell the lab; the handle is given back by ReleaseDataAdapter, or
// by CreateDataAdapter when the object could not be listed.
class LabDataAdapter final : public DataAdapter {
public:
    explicit LabDataAdapter(int handle) : handle_(handle) {}
    int Handle() const { return handle_; }

    int OpenPort(int port, const char* connectionId) override {
        return PhoneLabService_OpenPort(handle_, port, connectionId);
    }
    int ClosePort() override { return PhoneLabService_ClosePort(handle_); }
    int GetModelName(char* buffer, int size) override { return Read(PHONE_LAB_GET_MODEL_NAME, buffer, size); }
    int GetTypeDesignator(char* buffer, int size) override { return Read(PHONE_LAB_GET_TYPE_DESIGNATOR, buffer, size); }
    int GetCPC(char* buffer, int size) override { return Read(PHONE_LAB_GET_CPC, buffer, size); }
    int GetIMEINumber(char* buffer, int size) override { return Read(PHONE_LAB_GET_IMEI_NUMBER, buffer, size); }
    int GetHWID(char* buffer, int size) override { return Read(PHONE_LAB_GET_HWID, buffer, size); }
    int GetSWVersion(char* buffer, int size) override { return Read(PHONE_LAB_GET_SW_VERSION, buffer, size); }
    int GetPsnNumber(char* buffer, int size) override { return Read(PHONE_LAB_GET_PSN_NUMBER, buffer, size); }
    int GetSelfTestResult(int index, int* outcome) override {
        return PhoneLabService_RunTest(handle_, PHONE_LAB_GET_SELF_TEST_RESULT, index, outcome);
    }
    int GetHardwareTest(int index, int* outcome) override {
        return PhoneLabService_RunTest(handle_, PHONE_LAB_GET_HARDWARE_TEST, index, outcome);
    }
    int RestartPhone() override { return PhoneLabService_Restart(handle_); }
    int GetLastErrorText(char* buffer, int size) override {
        return PhoneLabService_LastErrorText(handle_, buffer, size);
    }

private:
    // The seven text getters differ only in `call`, which tells the lab what text to read and what
    // call to count or fault.
    int Read(PhoneLabCall call, char* buffer, int size) {
        return PhoneLabService_ReadText(handle_, call, buffer, size);
    }

    int handle_;
};

// No handle is 0, so releasing it only counts the call.
constexpr int kNoHandle = 0;

// Keyed by the interface pointer the caller holds, so a release looks the pointer up without
// dereferencing it.
rvx::lab::InstanceRegistry<DataAdapter, LabDataAdapter>& Adapters() {
    return rvx::lab::InstanceRegistry<DataAdapter, LabDataAdapter>::Shared();
}

}  // namespace

extern "C" {

RVX_COMPANION_API int CreateDataAdapter(DataAdapter** adapter, int port) {
    // An injected fault leaves outputs untouched, so the handle needs a defined value before the
    // call.
    int handle = kNoHandle;
    int result = PhoneLabService_CreateAdapter(port, adapter ? &handle : nullptr);
    if (result != PHONE_LAB_OK) return result;
    try {
        *adapter = Adapters().Add(std::make_unique<LabDataAdapter>(handle));
        return PHONE_LAB_OK;
    } catch (...) {
        // The lab already counts this handle as live, and no caller will ever get a pointer to
        // release it with. The exception ends here because it must not cross the C boundary.
        PhoneLabService_ReleaseAdapter(handle);
        return PHONE_LAB_INTERNAL_ERROR;
    }
}

RVX_COMPANION_API int ReleaseDataAdapter(DataAdapter** adapter) {
    // Take unlists the adapter and hands over ownership, so a second release of the same pointer
    // finds nothing.
    std::unique_ptr<LabDataAdapter> instance = adapter ? Adapters().Take(*adapter) : nullptr;
    // A null argument or an unlisted pointer still reaches the lab as one counted release, and the
    // caller gets the lab's result for handle 0.
    if (!instance) return PhoneLabService_ReleaseAdapter(kNoHandle);
    *adapter = nullptr;
    // The object lives until the function returns, so its handle can still be read here. It is
    // destroyed whatever the lab answers.
    return PhoneLabService_ReleaseAdapter(instance->Handle());
}

}  // extern "C"
