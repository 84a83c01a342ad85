#pragma once
// The host's update information: what the module says about updating a phone.
#include <string>

#include "host/host_objects/call_log.h"
#include "host/host_objects/firmware.h"
#include "rvx/values.h"

namespace rvx::hostobj {

class HostUpdateInformation final : public IUpdateInformation, public Logged {
public:
    // Both positions give the same list.
    IFirmwareVersionList* GetFirmwareVersionList() override;
    IFirmwareVersionList* GetFirmwareVersionListAgain() override;
    void SetUpdateText(const wchar_t* text) override;
    void SetFirmwareUpdateRecommended(int value) override;
    void SetHighLevelUpdateSupported(int value) override;

    HostFirmwareVersionList& Versions() { return versions_; }
    const std::wstring& UpdateText() const { return text_; }
    // 0 until set; the call log tells a set 0 from none.
    int FirmwareUpdateRecommended() const { return recommended_; }
    int HighLevelUpdateSupported() const { return highLevel_; }

private:
    HostFirmwareVersionList versions_;
    std::wstring text_;
    int recommended_ = 0;
    int highLevel_ = 0;
};

}  // namespace rvx::hostobj
