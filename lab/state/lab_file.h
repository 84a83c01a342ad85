#pragma once
// The lab file: a readable description of the phones and faults of the lab.
//
//   [phone 1]                 one section per phone, numbered from 1
//   model = C21-1(QH-103)     required; the model's defaults, then the keys below
//   imei = 356938035643809
//   hardware_test.1 = 11, 0
//
//   [fault restart]           any name after "fault"
//   call = RestartPhone
//   phone = 1                 optional; any phone when absent
//   result = 7                optional; 1 when absent
//   times = once              once, always, or a count; once when absent
//
// Lines starting with # or ; are comments. A value in double quotes keeps
// its blanks. Phones of the file are present unless `present = 0`.
#include <map>
#include <string>
#include <vector>

#include "lab/state/calls.h"
#include "lab/state/phone.h"

namespace rvx::lab {

struct LabFileContent {
    std::map<int, Phone> phones;
    std::vector<Fault> faults;
};

// Parses the file's UTF-8 text; false with a one-line `problem` (naming the
// line) when it is malformed.
bool ParseLabFile(const std::string& text, LabFileContent& content, std::string& problem);

}  // namespace rvx::lab
