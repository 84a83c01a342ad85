#pragma once
// The host's phone identity texts. GetId1 can be scripted per call, for tests
// where the phone's identity changes between two reads.
#include <cstddef>
#include <string>
#include <vector>

#include "host/host_objects/call_log.h"
#include "rvx/values.h"

namespace rvx::hostobj {

class HostPhoneIdentifier final : public IPhoneIdentifier, public Logged {
public:
    explicit HostPhoneIdentifier(std::wstring id1 = {}, std::wstring id2 = {}, std::wstring id3 = {})
        : ids_{std::move(id1), std::move(id2), std::move(id3)} {}

    const wchar_t* GetId1() override;
    const wchar_t* GetId2() override;
    const wchar_t* GetId3() override;
    void SetId1(const wchar_t* text) override;
    void SetId2(const wchar_t* text) override;
    void SetId3(const wchar_t* text) override;

    // The n-th GetId1 call returns results[n]; once they are used up, GetId1
    // returns the stored text again. Restarts the count.
    void ScriptId1(std::vector<std::wstring> results);

    const std::wstring& Id1() const { return ids_[0]; }
    const std::wstring& Id2() const { return ids_[1]; }
    const std::wstring& Id3() const { return ids_[2]; }

private:
    const wchar_t* Get(int which);
    void Set(int which, const wchar_t* text);

    std::wstring ids_[3];
    std::vector<std::wstring> id1Script_;
    std::size_t id1Reads_ = 0;
};

}  // namespace rvx::hostobj
