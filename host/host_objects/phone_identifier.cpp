/*
 * Three identity texts, of which the first can follow a script of successive answers before
 * falling back to the stored text.
 */
#include "host/host_objects/phone_identifier.h"

#include "host/host_objects/text.h"

namespace rvx::hostobj {

const wchar_t* HostPhoneIdentifier::GetId1() {
    Log(L"GetId1");
    // Counts every read, scripted or not. With the script {"A", "B"}, reads 0 and 1 give "A" and
    // "B", and read 2 gives ids_[0].
    const std::size_t read = id1Reads_++;
    return read < id1Script_.size() ? id1Script_[read].c_str() : ids_[0].c_str();
}

const wchar_t* HostPhoneIdentifier::GetId2() { return Get(2); }
const wchar_t* HostPhoneIdentifier::GetId3() { return Get(3); }
void HostPhoneIdentifier::SetId1(const wchar_t* text) { Set(1, text); }
void HostPhoneIdentifier::SetId2(const wchar_t* text) { Set(2, text); }
void HostPhoneIdentifier::SetId3(const wchar_t* text) { Set(3, text); }

void HostPhoneIdentifier::ScriptId1(std::vector<std::wstring> results) {
    id1Script_ = std::move(results);
    // Without this, reads made earlier would skip the first scripted results.
    id1Reads_ = 0;
}

const wchar_t* HostPhoneIdentifier::Get(int which) {
    Log(L"GetId" + std::to_wstring(which));
    return ids_[which - 1].c_str();
}

void HostPhoneIdentifier::Set(int which, const wchar_t* text) {
    Log(L"SetId" + std::to_wstring(which), text);
    ids_[which - 1] = CopyText(text);
}

}  // namespace rvx::hostobj
