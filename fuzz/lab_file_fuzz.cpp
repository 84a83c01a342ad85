// libFuzzer target: any bytes as the phone lab's lab file.
// - a refusal names a line of the text and leaves the content as it was;
// - what the parser accepts, written out again (each phone's fields by the
//   keys the text named, values quoted; each fault's four keys), parses to
//   the same phones and faults: the parser and the field keys agree.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "lab/state/lab_file.h"
#include "lab/state/text_values.h"

namespace {

namespace lab = rvx::lab;
using rvx::fuzz::Check;

// Planted in the content before parsing, so a refusal that cleared, replaced or added phones shows
// up in CheckRefusal.
constexpr int kSentinelPhone = 999;

// The views point into `text`, which must outlive them. A closing newline starts no further line:
// "a\n" gives one line, "a\n\nb" three, and an empty text none.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        // Without the npos case, `end + 1` would wrap to 0 on a last line with no newline, nothing
        // would be removed and the loop would not end.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

// The keys the text names, lower case, in order.
std::vector<std::string> NamedKeys(std::string_view text) {
    std::vector<std::string> keys;
    for (std::string_view line : Lines(text)) {
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        std::string key = lab::LowerAscii(lab::Trim(line.substr(0, equals)));
        // The model key is left out because Fields puts it first for each phone; a key named twice
        // stays twice.
        if (!key.empty() && key != lab::kModelKey) keys.push_back(key);
    }
    return keys;
}

// Each field of `keys` the phone reads back and takes again.
std::vector<std::pair<std::string, std::string>> Fields(const lab::Phone& phone, const std::vector<std::string>& keys) {
    std::vector<std::pair<std::string, std::string>> fields;
    std::string model;
    Check(lab::GetField(phone, lab::kModelKey, model).empty());
    fields.emplace_back(lab::kModelKey, model);
    for (const std::string& key : keys) {
        std::string value;
        // GetField and SetField return an empty text on success. Keys come from any line with an
        // equals sign, fault lines included, so those that are no phone field drop out here.
        if (!lab::GetField(phone, key, value).empty()) continue;
        // The trial SetField runs on a copy, so the phone being read stays unchanged.
        lab::Phone copy = phone;
        if (lab::SetField(copy, key, value).empty()) fields.emplace_back(key, value);
    }
    return fields;
}

std::string Times(int remaining) { return remaining == lab::kAlways ? "always" : std::to_string(remaining); }

std::string WrittenOut(const lab::LabFileContent& content, const std::vector<std::string>& keys) {
    std::string text;
    for (const auto& [number, phone] : content.phones) {
        text += "[phone " + std::to_string(number) + "]\n";
        for (const auto& [key, value] : Fields(phone, keys)) text += key + " = \"" + value + "\"\n";
    }
    for (const lab::Fault& fault : content.faults) {
        text += "[fault]\ncall = " + std::string(lab::CallName(fault.call)) +
                "\nphone = " + std::to_string(fault.phone) + "\nresult = " + std::to_string(fault.result) +
                "\ntimes = " + Times(fault.remaining) + "\n";
    }
    return text;
}

// Compares position by position, so the order of the faults has to survive the round trip too.
bool SameFaults(const std::vector<lab::Fault>& a, const std::vector<lab::Fault>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].call != b[i].call || a[i].phone != b[i].phone || a[i].result != b[i].result ||
            a[i].remaining != b[i].remaining)
            return false;
    }
    return true;
}

void CheckRefusal(const std::string& text, const std::string& problem, const lab::LabFileContent& content) {
    Check(problem.compare(0, 5, "line ") == 0);
    const std::size_t line = std::stoul(problem.substr(5));
    // An empty text has no lines, so no refusal of it can pass here: the parser has to accept
    // empty input.
    Check(line >= 1 && line <= Lines(text).size());
    Check(content.phones.size() == 1 && content.phones.count(kSentinelPhone) == 1 && content.faults.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    lab::LabFileContent content;
    content.phones.emplace(kSentinelPhone, lab::Phone{});
    std::string problem;
    if (!lab::ParseLabFile(text, content, problem)) {
        CheckRefusal(text, problem, content);
        return 0;
    }
    for (const auto& [number, phone] : content.phones) Check(number >= 1);
    for (const lab::Fault& fault : content.faults) Check(fault.remaining == lab::kAlways || fault.remaining >= 1);

    const std::vector<std::string> keys = NamedKeys(text);
    const std::string written = WrittenOut(content, keys);
    lab::LabFileContent again;
    std::string againProblem;
    Check(lab::ParseLabFile(written, again, againProblem));
    Check(again.phones.size() == content.phones.size() && SameFaults(again.faults, content.faults));
    for (const auto& [number, phone] : content.phones) {
        auto found = again.phones.find(number);
        // Both sides are read with the same keys, so a difference in a field the input never named
        // goes unnoticed.
        Check(found != again.phones.end() && Fields(found->second, keys) == Fields(phone, keys));
    }
    return 0;
}
