#pragma once
// The console's hold on the phone lab, through the lab's control library:
// which lab file defines the phones, the lab's clock, and how far the
// module's listener has looked. Before the lab is loaded (LoadLab) the
// queries answer as an empty lab does.
#include <cstddef>
#include <string>
#include <vector>

#include "lab/packages/package_generator.h"

namespace rvx::console {

// Makes `path` the lab file; false with the cause when it is missing or the
// lab reported it malformed (the lab's own report is on standard error).
bool UseLabFile(const std::wstring& path, std::string& error);
void SetLabClock(double factor);
// The type designator and product code of each phone the lab file defines.
std::vector<phone_lab::PackagePhone> LabPhones();
// Detection rounds the listener has run (its device count calls).
int DetectionRounds();
// How many lab phones are plugged in and mapped, so the listener should
// alert each of them.
std::size_t PluggedLabPhones();
// The lab phone whose open data link is on `connectionId`; 0 when none.
int LabPhoneOnConnection(const std::string& connectionId);
// The model of the lab phone whose open data link is on `connectionId`;
// empty when none.
std::string LabPhoneModel(const std::string& connectionId);
// Sets one key of a phone in the lab (as the lab file would).
bool SetLabPhoneField(int phone, const std::string& key, const std::string& value);

}  // namespace rvx::console
