/*
 * Logged access to a name and a path; setters record the incoming text before storing a copy, and
 * getters return pointers into the stored strings.
 */
#include "host/host_objects/settings_file.h"

#include "host/host_objects/text.h"

namespace rvx::hostobj {

const wchar_t* HostSettingsFile::GetName() {
    Log(L"GetName");
    return name_.c_str();
}

void HostSettingsFile::SetName(const wchar_t* text) {
    Log(L"SetName", text);
    name_ = CopyText(text);
}

const wchar_t* HostSettingsFile::GetPath() {
    Log(L"GetPath");
    return path_.c_str();
}

void HostSettingsFile::SetPath(const wchar_t* text) {
    Log(L"SetPath", text);
    path_ = CopyText(text);
}

}  // namespace rvx::hostobj
