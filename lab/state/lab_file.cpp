/*
 * Turns the text of a lab file into phones and faults in two passes: the text is first cut into
 * sections of key and value lines, then every section is built into a Phone or a Fault. Malformed
 * input found at any depth is thrown with its line and caught in ParseLabFile, which makes the
 * one-line problem of it. The result grows in a local object and is moved out at the end, so
 * malformed text leaves the caller's content as it was.
 */
#include "lab/state/lab_file.h"

#include <optional>
#include <string_view>

#include "lab/state/text_values.h"

namespace rvx::lab {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kPhoneSection = "phone";
constexpr std::string_view kFaultSection = "fault";
constexpr int kDefaultFaultResult = 1;

struct Entry {
    int line;
    std::string key;
    std::string value;
};

struct Section {
    int line;
    bool isPhone;
    int phone = 0;
    std::vector<Entry> entries;
};

// A parse error with the line it concerns; thrown only inside this file.
struct Malformed {
    int line;
    std::string problem;
};

std::string Unquoted(std::string_view value) {
    // The length check keeps a lone quote from serving as both the opening and the closing one.
    // Quotes inside the pair stay, as nothing is unescaped.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return std::string(value);
}

Section ParseSectionHeader(std::string_view inner, int line) {
    inner = Trim(inner);
    std::string_view::size_type blank = inner.find_first_of(" \t");
    std::string kind = LowerAscii(inner.substr(0, blank));
    std::string_view rest = blank == std::string_view::npos ? std::string_view() : Trim(inner.substr(blank));
    // What follows the word fault is dropped, so two fault sections may bear the same name.
    if (kind == kFaultSection) return Section{line, false, 0, {}};
    if (kind != kPhoneSection) throw Malformed{line, "unknown section [" + std::string(inner) + "]"};
    std::optional<int> number = ParseInteger(rest);
    if (!number || *number < 1) throw Malformed{line, "a phone section needs a number from 1 up, as in [phone 1]"};
    return Section{line, true, *number, {}};
}

std::vector<Section> SplitSections(std::string_view text) {
    // A leading byte order mark would otherwise hide the [ of the first section line.
    if (text.substr(0, kUtf8Mark.size()) == kUtf8Mark) text.remove_prefix(kUtf8Mark.size());
    std::vector<Section> sections;
    int line = 0;
    while (!text.empty()) {
        ++line;
        std::string_view::size_type end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        std::string_view content = Trim(raw);
        if (content.empty() || content[0] == '#' || content[0] == ';') continue;
        if (content.front() == '[') {
            // A lone [ fails here too, so the two characters cut off below are known to exist.
            if (content.back() != ']') throw Malformed{line, "a section line ends with ]"};
            sections.push_back(ParseSectionHeader(content.substr(1, content.size() - 2), line));
            continue;
        }
        // The first = splits the line, so a = b = c gives key a and value "b = c".
        std::string_view::size_type equals = content.find('=');
        if (equals == std::string_view::npos) throw Malformed{line, "expected key = value"};
        if (sections.empty()) throw Malformed{line, "a key before the first section"};
        std::string key = LowerAscii(Trim(content.substr(0, equals)));
        if (key.empty()) throw Malformed{line, "a value without a key"};
        sections.back().entries.push_back({line, key, Unquoted(Trim(content.substr(equals + 1)))});
    }
    return sections;
}

Phone BuildPhone(const Section& section) {
    const Entry* model = nullptr;
    // The model is looked for ahead of the other keys, wherever it stands, because MakePhone lays
    // down the defaults they override. When it is repeated, the last one is taken.
    for (const Entry& entry : section.entries) {
        if (entry.key == kModelKey) model = &entry;
    }
    if (!model) throw Malformed{section.line, "a phone section needs a model"};
    Phone phone = MakePhone(section.phone, model->value);
    // Set before the keys are applied, so that present = 0 in the section still wins.
    phone.present = true;
    for (const Entry& entry : section.entries) {
        std::string problem = SetField(phone, entry.key, entry.value);
        if (!problem.empty()) throw Malformed{entry.line, problem};
    }
    return phone;
}

int FaultTimes(const Entry& entry) {
    std::string times = LowerAscii(entry.value);
    if (times == "once") return 1;
    if (times == "always") return kAlways;
    std::optional<int> count = ParseInteger(times);
    if (!count || *count < 1) throw Malformed{entry.line, "times takes once, always or a count from 1 up"};
    return *count;
}

int FaultNumber(const Entry& entry) {
    std::optional<int> number = ParseInteger(entry.value);
    if (!number) throw Malformed{entry.line, entry.key + " takes a whole number"};
    return *number;
}

Fault BuildFault(const Section& section) {
    std::optional<Call> call;
    // The call count stands for no call yet; it never leaves this function, since a section
    // without a call throws below.
    Fault fault{PHONE_LAB_CALL_COUNT, kAnyPhone, kDefaultFaultResult, 1};
    for (const Entry& entry : section.entries) {
        if (entry.key == "call") {
            call = CallByName(entry.value);
            if (!call) throw Malformed{entry.line, "unknown call \"" + entry.value + "\""};
        } else if (entry.key == "phone") {
            fault.phone = FaultNumber(entry);
        } else if (entry.key == "result") {
            fault.result = FaultNumber(entry);
        } else if (entry.key == "times") {
            fault.remaining = FaultTimes(entry);
        } else {
            throw Malformed{entry.line, "unknown key \"" + entry.key + "\" in a fault section"};
        }
    }
    if (!call) throw Malformed{section.line, "a fault section needs a call"};
    fault.call = *call;
    return fault;
}

}  // namespace

bool ParseLabFile(const std::string& text, LabFileContent& content, std::string& problem) {
    try {
        LabFileContent parsed;
        // All lines are split before any section is built, so a broken line near the end is
        // reported ahead of a bad value near the start.
        for (const Section& section : SplitSections(text)) {
            if (!section.isPhone) {
                parsed.faults.push_back(BuildFault(section));
            } else if (!parsed.phones.emplace(section.phone, BuildPhone(section)).second) {
                // The second description has been built by now, so a bad key in it is reported
                // rather than the repeated number.
                throw Malformed{section.line, "phone " + std::to_string(section.phone) + " is described twice"};
            }
        }
        content = std::move(parsed);
        return true;
    } catch (const Malformed& malformed) {
        problem = "line " + std::to_string(malformed.line) + ": " + malformed.problem;
        return false;
    }
}

}  // namespace rvx::lab
