/*
 * Name and path that the module can both read and replace, each call being logged.
 */
#pragma once
// The host's own settings-file descriptor.
#include <string>

#include "host/host_objects/call_log.h"
#include "rvx/values.h"

namespace rvx::hostobj {

class HostSettingsFile final : public ISettingsFile, public Logged {
public:
    HostSettingsFile(std::wstring name = {}, std::wstring path = {}) : name_(std::move(name)), path_(std::move(path)) {}

    const wchar_t* GetName() override;
    void SetName(const wchar_t* text) override;
    const wchar_t* GetPath() override;
    void SetPath(const wchar_t* text) override;

    // For the host's own checks: reads the current text without adding a GetName call to the log.
    const std::wstring& Name() const { return name_; }
    const std::wstring& Path() const { return path_; }

private:
    std::wstring name_;
    std::wstring path_;
};

}  // namespace rvx::hostobj
