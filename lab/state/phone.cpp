/*
 * Builds simulated phones and translates between their fields and the text keys that set and read
 * them. Plain keys go through one table of setter and getter pairs; keys with a prefix, such as
 * "self_test.3", "flashed_slot.0" or "raw.imei", are taken apart when the table has no match.
 * SetField and GetField try the kinds in the same order and return an error text, empty on
 * success. Setters check a value before they store it, so a refused value leaves the phone as it
 * was. The outcome and text lists hand out one value per Take and then repeat their last.
 */
#include "lab/state/phone.h"

#include <algorithm>
#include <array>
#include <functional>

#include "lab/state/calls.h"
#include "lab/state/text_values.h"
#include "platform/platform.h"

namespace rvx::lab {
namespace {

using platform::Utf8ToWide;
using platform::WideToUtf8;

// MakePhone compares the whole model text, so the bracketed part is needed for a match: "Orvel
// M10" alone finds no row.
struct CatalogueEntry {
    const wchar_t* model;
    const wchar_t* typeDesignator;
    const wchar_t* usbName;
};

// The size is written by hand. With fewer rows than it says, the rest would hold null pointers,
// and MakePhone would compare the model with them.
constexpr std::array<CatalogueEntry, 4> kCatalogue = {{
    {L"Orvel M10(QH-101)", L"QH-101", L"Orvel M10 USB"},
    {L"Orvel M10i(QH-102)", L"QH-102", L"Orvel M10i USB"},
    {L"C21-1(QH-103)", L"QH-103", L"Orvel C21-1 USB"},
    {L"X21-0(QH-104)", L"QH-104", L"Orvel X21-0 USB"},
}};
// Phones of other models show up under the generic name.
constexpr const wchar_t* kUnknownModelUsbName = L"Orvel  USB";

// MakePhone adds the phone's number to this, so phone 3 starts on port 13.
constexpr int kFirstDefaultPort = 10;
constexpr int kMaxPort = 65535;
// Leaves a bracket open for PortName to close: port 13 gives "Orvel USB Serial Port (COM13)".
constexpr const wchar_t* kPortNamePrefix = L"Orvel USB Serial Port (COM";
constexpr const wchar_t* kDefaultRestartError = L"Restart failed: the phone did not answer";
constexpr const wchar_t* kFlashPortPrefix = L"\\\\.\\OrvelFlash";

// Lab milliseconds: a restart, the way into flashing mode, each status code
// and the reboot after the run.
constexpr int kDefaultRestartMs = 1000;
constexpr int kDefaultFlashAppearMs = 3000;
constexpr int kDefaultFlashStatusMs = 200;
constexpr int kDefaultRebootMs = 0;
// One hour. It also caps flash_fail_after, which counts status codes and not time.
constexpr int kMaxDelayMs = 3600000;

// Status codes of the flashing library.
constexpr int kStatusStarting = 0;
constexpr int kStatusFinished = 1;
constexpr int kFirstPercent = 27;  // 0 %
constexpr int kLastPercent = 37;   // 100 %

// Pads with zeros on the left and never cuts: 7 at width 3 gives "007", 1234 at width 3 stays
// "1234".
std::wstring Padded(int number, std::size_t width) {
    std::wstring digits = std::to_wstring(number);
    return digits.size() < width ? std::wstring(width - digits.size(), L'0') + digits : digits;
}

// 14 digits completed by their Luhn check digit, as an IMEI is.
std::wstring WithLuhnDigit(const std::wstring& digits) {
    // Worked through for phone 1: "35693803000001" sums to 37, so the check digit is 3 and the
    // IMEI is "356938030000013".
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // Counts from the right. The check digit will stand to the right of these digits, so the
        // last one given is the first to be doubled.
        int digit = digits[digits.size() - 1 - i] - L'0';
        // Taking 9 off a two-digit product equals adding its digits: 8 doubles to 16 and counts as
        // 7.
        if (i % 2 == 0) digit = digit * 2 > 9 ? digit * 2 - 9 : digit * 2;
        sum += digit;
    }
    // The outer remainder matters when the sum is a multiple of ten: 10 - 0 would be 10, which is
    // no single digit, and it becomes 0.
    return digits + static_cast<wchar_t>(L'0' + (10 - sum % 10) % 10);
}

// "Name(QH-199)" gives "QH-199"; a name without brackets gives nothing.
std::wstring DesignatorInBrackets(const std::wstring& model) {
    // The last opening bracket counts, so "A(B)(QH-199)" still gives "QH-199".
    std::wstring::size_type open = model.rfind(L'(');
    if (open == std::wstring::npos) return {};
    // The search starts at the opening bracket, so a closing one before it cannot make the length
    // negative.
    std::wstring::size_type close = model.find(L')', open);
    return close == std::wstring::npos ? std::wstring() : model.substr(open + 1, close - open - 1);
}

// ---- keys ---------------------------------------------------------------

using Setter = std::function<std::string(Phone&, const std::string&)>;
using Getter = std::function<std::string(const Phone&)>;

// `set` returns an error text, or an empty one when the value was stored. `key` is not copied, so
// it must outlive the table; the callers pass literals and constants.
struct Field {
    const char* key;
    Setter set;
    Getter get;
};

// The member pointer is captured by value because the two lambdas live on in the table after this
// function has returned. Any text is accepted, an empty one too.
Field TextField(const char* key, std::wstring Phone::*member) {
    return {key,
            [member](Phone& phone, const std::string& value) {
                phone.*member = Utf8ToWide(value);
                return std::string();
            },
            [member](const Phone& phone) { return WideToUtf8(phone.*member); }};
}

Field TextListField(const char* key, TextList Phone::*member) {
    return {key,
            [member](Phone& phone, const std::string& value) {
                // A fresh list starts again at its first text, even when the same texts are set a
                // second time. ContinueFrom is what carries the place over.
                phone.*member = TextList::FromUtf8(value);
                return std::string();
            },
            [member](const Phone& phone) { return WideToUtf8((phone.*member).Text()); }};
}

Field FlagField(const char* key, bool Phone::*member) {
    return {key,
            [member, key](Phone& phone, const std::string& value) {
                // ParseInteger allows blanks and a sign, so " +1 " counts as 1 here.
                std::optional<int> flag = ParseInteger(value);
                if (!flag || (*flag != 0 && *flag != 1)) return std::string(key) + " takes 0 or 1";
                phone.*member = *flag == 1;
                return std::string();
            },
            [member](const Phone& phone) { return std::string(phone.*member ? "1" : "0"); }};
}

Field OutcomeField(const char* key, OutcomeList Phone::*member) {
    return {key,
            [member, key](Phone& phone, const std::string& value) {
                // An empty value is refused, since each item must be a number. "0" has the same
                // effect as an empty list, as OutcomeList::Take then gives 0 on each call.
                std::optional<std::vector<int>> values = ParseIntegerList(value);
                if (!values) return std::string(key) + " takes whole numbers separated by commas";
                phone.*member = OutcomeList(std::move(*values));
                return std::string();
            },
            [member](const Phone& phone) { return FormatIntegerList((phone.*member).Values()); }};
}

Field PortField() {
    return {"port",
            [](Phone& phone, const std::string& value) {
                std::optional<int> port = ParseInteger(value);
                if (!port || *port < 0 || *port > kMaxPort) return std::string("port takes a number from 0 to 65535");
                phone.port = *port;
                return std::string();
            },
            [](const Phone& phone) { return std::to_string(phone.port); }};
}

Field PortNameField() {
    return {"port_name",
            [](Phone& phone, const std::string& value) {
                // Once set, even to an empty text, the name no longer follows `port`. No value of
                // this key brings back the name made from the number.
                phone.portName = Utf8ToWide(value);
                return std::string();
            },
            [](const Phone& phone) { return WideToUtf8(phone.PortName()); }};
}

// Both bounds are inclusive, and the refusal names them, so the text stays right for whatever
// range the table passes.
Field NumberField(const char* key, int Phone::*member, int lowest, int highest) {
    return {key,
            [member, key, lowest, highest](Phone& phone, const std::string& value) {
                std::optional<int> number = ParseInteger(value);
                if (!number || *number < lowest || *number > highest) {
                    return std::string(key) + " takes a number from " + std::to_string(lowest) + " to " +
                           std::to_string(highest);
                }
                phone.*member = *number;
                return std::string();
            },
            [member](const Phone& phone) { return std::to_string(phone.*member); }};
}

// A list of status codes; `allowEmpty`: an empty value means none.
Field CodeListField(const char* key, std::vector<int> Phone::*member, bool allowEmpty) {
    return {key,
            [member, key, allowEmpty](Phone& phone, const std::string& value) {
                // Without `allowEmpty` a blank value goes on to the parser, which refuses it. That
                // is why flash_script cannot be emptied through its key.
                if (allowEmpty && Trim(value).empty()) {
                    (phone.*member).clear();
                    return std::string();
                }
                std::optional<std::vector<int>> codes = ParseIntegerList(value);
                if (!codes) return std::string(key) + " takes whole numbers separated by commas";
                phone.*member = std::move(*codes);
                return std::string();
            },
            [member](const Phone& phone) {
                // FormatIntegerList writes an empty list as "0", which is also a status code, so
                // no codes at all must read back as an empty text.
                return (phone.*member).empty() ? std::string() : FormatIntegerList(phone.*member);
            }};
}

Field FlashDeviceNameField() {
    return {"flash_device_name",
            [](Phone& phone, const std::string& value) {
                // An empty text counts as set too, so it hides the device name instead of falling
                // back to it.
                phone.flashDeviceName = Utf8ToWide(value);
                return std::string();
            },
            [](const Phone& phone) { return WideToUtf8(phone.FlashDeviceName()); }};
}

// The refusal is put together once and copied into the setter, which ignores both the phone and
// the value.
Field ReadOnlyField(const char* key, const char* setBy, Getter get) {
    std::string refusal = std::string(key) + " is set by " + setBy;
    return {key, [refusal](Phone&, const std::string&) { return refusal; }, std::move(get)};
}

std::string ModeName(FlashMode mode) {
    // There is no default case, so a compiler that checks switches over enums can point out a mode
    // added later. Until it has a case, such a mode would read as "normal".
    switch (mode) {
        case FlashMode::Restarting: return "restarting";
        case FlashMode::Waiting: return "flash";
        case FlashMode::Flashing: return "flashing";
        case FlashMode::Rebooting: return "rebooting";
        case FlashMode::Normal: break;
    }
    return "normal";
}

std::string FlashedFlags(const Phone& phone) {
    // Before the first flash there is no record, and the empty text tells that apart from three
    // flags that are all 0.
    if (!phone.lastFlash) return "";
    const FlashRecord& record = *phone.lastFlash;
    // The order is fixed for readers of the key: notRefurbish, alwaysOne, alwaysZero, as in "1, 1,
    // 0".
    return FormatIntegerList({record.notRefurbish, record.alwaysOne, record.alwaysZero});
}

// A call name, or empty; `allowed` says which calls the key takes.
Field CallNameField(const char* key, std::string Phone::*member, bool (*allowed)(Call), const char* which) {
    return {key,
            [key, member, allowed, which](Phone& phone, const std::string& value) {
                std::string name(Trim(value));
                std::optional<Call> call = CallByName(name);
                // An empty name passes before the lookup result is considered, which is how the
                // key is cleared. `!call` must stand before `*call`, or an unknown name would read
                // an empty optional.
                if (!name.empty() && (!call || !allowed(*call)))
                    return std::string(key) + " takes " + which + ", not \"" + name + "\"";
                // Stores the trimmed name, so blanks around it never reach a later comparison.
                phone.*member = name;
                return std::string();
            },
            [member](const Phone& phone) { return phone.*member; }};
}

// For leave_after, which needs only that the name belongs to a known call.
bool AnyCall(Call) { return true; }

Field PortAfterFlashField() {
    return {"port_after_flash",
            [](Phone& phone, const std::string& value) {
                // Blank takes the port away again, while "0" is stored as a port number.
                if (Trim(value).empty()) {
                    phone.portAfterFlash.reset();
                    return std::string();
                }
                std::optional<int> port = ParseInteger(value);
                if (!port || *port < 0 || *port > kMaxPort)
                    return std::string("port_after_flash takes a number from 0 to 65535, or nothing");
                phone.portAfterFlash = *port;
                return std::string();
            },
            [](const Phone& phone) {
                return phone.portAfterFlash ? std::to_string(*phone.portAfterFlash) : std::string();
            }};
}

Field ConnectionField() {
    return {"connection", [](Phone&, const std::string&) { return std::string("connection is set by OpenPort"); },
            [](const Phone& phone) { return WideToUtf8(phone.connection); }};
}

const std::vector<Field>& Fields() {
    // Built on the first call and never changed afterwards, so the pointers FindField hands out
    // stay valid. A new plain key needs only a row here to be both readable and settable.
    static const std::vector<Field> fields = {
        TextField(kModelKey, &Phone::model),
        TextListField("type_designator", &Phone::typeDesignator),
        TextListField("cpc", &Phone::cpc),
        TextListField("imei", &Phone::imei),
        TextListField("hwid", &Phone::hwid),
        TextListField("sw_version", &Phone::swVersion),
        TextListField("psn", &Phone::psn),
        TextField("usb_name", &Phone::usbName),
        PortField(),
        PortNameField(),
        TextField("device_name", &Phone::deviceName),
        FlagField(kPresentKey, &Phone::present),
        FlagField("mapped", &Phone::mapped),
        FlagField("data_link", &Phone::dataLink),
        OutcomeField("restart", &Phone::restart),
        TextField("restart_error", &Phone::restartError),
        TextField("flash_port", &Phone::flashPort),
        FlashDeviceNameField(),
        FlagField("flash_appears", &Phone::flashAppears),
        FlagField("flash_listed", &Phone::flashListed),
        CodeListField("flash_script", &Phone::flashScript, false),
        NumberField("flash_fail_after", &Phone::flashFailAfter, 0, kMaxDelayMs),
        CodeListField("flash_after_close", &Phone::flashAfterClose, true),
        TextField("flash_version", &Phone::flashVersion),
        NumberField("restart_ms", &Phone::restartMs, 0, kMaxDelayMs),
        NumberField("flash_appear_ms", &Phone::flashAppearMs, 0, kMaxDelayMs),
        NumberField("flash_status_ms", &Phone::flashStatusMs, 0, kMaxDelayMs),
        NumberField("reboot_ms", &Phone::rebootMs, 0, kMaxDelayMs),
        NumberField("hardware_test_ms", &Phone::hardwareTestMs, 0, kMaxDelayMs),
        NumberField("close_port_ms", &Phone::closePortMs, 0, kMaxDelayMs),
        CallNameField("leave_after", &Phone::leaveAfter, AnyCall, "a call name"),
        TextField("next_type_designator", &Phone::nextTypeDesignator),
        CallNameField("unterminated", &Phone::unterminated, HandsOutText, "a call that hands out a text"),
        CallNameField("hang", &Phone::hang, GoesOverTheLink, "a call of the data link"),
        NumberField("hang_ms", &Phone::hangMs, 0, kMaxDelayMs),
        PortAfterFlashField(),
        ConnectionField(),
        ReadOnlyField("mode", "the lab", [](const Phone& phone) { return ModeName(phone.flash.mode); }),
        ReadOnlyField("flashed_flags", "FlashDevice", FlashedFlags),
    };
    return fields;
}

const Field* FindField(const std::string& key) {
    const auto& fields = Fields();
    // Compares the characters of the key, not its address, and needs an exact match: case and
    // blanks count.
    auto found = std::find_if(fields.begin(), fields.end(), [&](const Field& field) { return key == field.key; });
    return found == fields.end() ? nullptr : &*found;
}

// "self_test.3" and "hardware_test.1": one outcome list per index.
struct IndexedKey {
    // Names the map without naming a phone, so that one lookup serves both the changing SetField
    // and the const GetField.
    std::map<int, OutcomeList> Phone::*tests;
    int index;
};

std::optional<IndexedKey> FindIndexedKey(const std::string& key) {
    static const std::array<std::pair<std::string, std::map<int, OutcomeList> Phone::*>, 2> kinds = {{
        {"self_test.", &Phone::selfTests},
        {"hardware_test.", &Phone::hardwareTests},
    }};
    for (const auto& [prefix, tests] : kinds) {
        // A key shorter than the prefix simply compares unequal.
        if (key.compare(0, prefix.size(), prefix) != 0) continue;
        // "self_test." leaves an empty rest, which ParseInteger refuses. "self_test.+3" is
        // accepted and means index 3.
        std::optional<int> index = ParseInteger(key.substr(prefix.size()));
        if (!index || *index < 0) return std::nullopt;
        return IndexedKey{tests, *index};
    }
    return std::nullopt;
}

std::string UnknownKey(const std::string& key) { return "unknown key \"" + key + "\""; }

// "raw.imei": the bytes the read of that field hands out.
constexpr std::string_view kRawPrefix = "raw.";

std::optional<std::string> RawField(const std::string& key) {
    if (key.compare(0, kRawPrefix.size(), kRawPrefix) != 0) return std::nullopt;
    std::string field = key.substr(kRawPrefix.size());
    const auto& reads = TextReadKeys();
    // Only the keys of the text reads qualify, so "raw.port" gives nothing here and ends as an
    // unknown key.
    if (std::find(reads.begin(), reads.end(), field) == reads.end()) return std::nullopt;
    return field;
}

std::string SetRawField(Phone& phone, const std::string& key, const std::string& field, const std::string& value) {
    // Blank removes the entry instead of storing zero bytes, so an empty byte text cannot be set.
    if (Trim(value).empty()) {
        phone.rawTexts.erase(field);
        return {};
    }
    // "41 00 42" stores three bytes; the zero in the middle is kept because the map holds
    // std::string. A refused value leaves the earlier bytes in place.
    std::optional<std::string> bytes = ParseHexBytes(value);
    if (!bytes) return key + " takes bytes in hex, two digits each";
    phone.rawTexts[field] = std::move(*bytes);
    return {};
}

// "flashed_file.3" and "flashed_slot.3": slot 3 of the last file set flashed.
using SlotReader = std::string (*)(const FlashSlotRecord&);

std::optional<std::pair<SlotReader, int>> FindSlotKey(const std::string& key) {
    // The lambdas capture nothing, which is what lets them turn into plain SlotReader pointers.
    static const std::array<std::pair<std::string, SlotReader>, 2> kinds = {{
        {"flashed_file.", [](const FlashSlotRecord& slot) { return WideToUtf8(slot.path); }},
        {"flashed_slot.",
         [](const FlashSlotRecord& slot) {
             return FormatIntegerList({slot.inUse ? 1 : 0, slot.value1, slot.value2});
         }},
    }};
    for (const auto& [prefix, reader] : kinds) {
        if (key.compare(0, prefix.size(), prefix) != 0) continue;
        std::optional<int> slot = ParseInteger(key.substr(prefix.size()));
        // GetField indexes the slot array with this number unchecked, so the range has to be
        // settled here.
        if (!slot || *slot < 0 || *slot >= kFlashFileSlotCount) return std::nullopt;
        return std::make_pair(reader, *slot);
    }
    return std::nullopt;
}

}  // namespace

TextList TextList::FromUtf8(const std::string& text) {
    TextList list;
    // A default list already holds one empty text, which would otherwise be the first one read.
    // SplitTextList returns at least one item, so the list is not left empty.
    list.texts_.clear();
    for (const std::string& item : SplitTextList(text)) list.texts_.push_back(Utf8ToWide(item));
    return list;
}

const std::wstring& TextList::Take() {
    // With two texts the reads give the first, the second, then the second again. The subtraction
    // relies on the list holding at least one text.
    const std::wstring& text = texts_[std::min(next_, texts_.size() - 1)];
    // Stops at the size, so the place cannot run on however often the text is read. The returned
    // reference is good only while the list is neither replaced nor destroyed.
    if (next_ < texts_.size()) ++next_;
    return text;
}

std::wstring TextList::Text() const {
    std::wstring text;
    // The first item is recognised by its address, not by `text` being empty. An empty first text
    // thus keeps its bar: "" and "B" give " | B", which FromUtf8 splits into the same two.
    for (const std::wstring& item : texts_) text += (&item == &texts_.front() ? L"" : L" | ") + item;
    return text;
}

void TextList::ContinueFrom(const TextList& earlier) {
    // With different texts the place stays as it is, which is the start for a list just set.
    if (earlier.texts_ == texts_) next_ = earlier.next_;
}

const std::vector<std::string>& TextReadKeys() {
    static const std::vector<std::string> keys = {kModelKey, "type_designator", "cpc", "imei",
                                                  "hwid",    "sw_version",      "psn"};
    return keys;
}

int OutcomeList::Take() {
    // Must come before the subtraction below, which would wrap round to a huge index on an empty
    // list.
    if (values_.empty()) return 0;
    int value = values_[std::min(next_, values_.size() - 1)];
    if (next_ < values_.size()) ++next_;
    return value;
}

void OutcomeList::ContinueFrom(const OutcomeList& earlier) {
    if (earlier.values_ == values_) next_ = earlier.next_;
}

std::wstring Phone::PortName() const { return portName ? *portName : kPortNamePrefix + std::to_wstring(port) + L")"; }

std::wstring Phone::FlashDeviceName() const { return flashDeviceName ? *flashDeviceName : deviceName; }

const std::vector<int>& DefaultFlashScript() {
    // 45 codes in all: five to begin with, three sweeps of 13 and the finish.
    static const std::vector<int> script = [] {
        std::vector<int> codes = {kStatusStarting, 3, 4, 5, 6};
        auto sweep = [&codes](int starting, int finished) {
            codes.push_back(starting);
            // Both ends are included, so a sweep has eleven percentage codes. The first one runs
            // 7, 27 to 37, 8.
            for (int code = kFirstPercent; code <= kLastPercent; ++code) codes.push_back(code);
            codes.push_back(finished);
        };
        sweep(7, 8);    // flash loader
        sweep(9, 10);   // normal application
        sweep(19, 20);  // file system image
        codes.push_back(kStatusFinished);
        return codes;
    }();
    return script;
}

// The number makes the identity, port and device name of each phone its own, so two phones should
// not share one. Fields not set here keep the defaults of Phone.
Phone MakePhone(int number, const std::string& model) {
    Phone phone;
    phone.model = Utf8ToWide(model);
    auto entry = std::find_if(kCatalogue.begin(), kCatalogue.end(),
                              [&](const CatalogueEntry& known) { return phone.model == known.model; });
    bool supported = entry != kCatalogue.end();
    // A model outside the catalogue can still name its designator: "Name(QH-199)" gives "QH-199",
    // and a name without brackets gives an empty one.
    phone.typeDesignator = TextList(supported ? entry->typeDesignator : DesignatorInBrackets(phone.model));
    phone.usbName = supported ? entry->usbName : kUnknownModelUsbName;
    phone.cpc = TextList(L"059A" + Padded(number, 3));
    // Eight fixed digits and six from the number make the 14 that the check digit completes. A
    // number above 999999 would make the IMEI too long.
    phone.imei = TextList(WithLuhnDigit(L"35693803" + Padded(number, 6)));
    phone.hwid = TextList(L"HW-" + Padded(number, 4));
    phone.swVersion = TextList(L"10.1." + std::to_wstring(number));
    phone.psn = TextList(L"PSN" + Padded(number, 8));
    phone.port = kFirstDefaultPort + number;
    phone.deviceName = L"OrvelDevice" + std::to_wstring(number);
    phone.restartError = kDefaultRestartError;
    phone.flashPort = kFlashPortPrefix + std::to_wstring(number);
    phone.flashScript = DefaultFlashScript();
    phone.restartMs = kDefaultRestartMs;
    phone.flashAppearMs = kDefaultFlashAppearMs;
    phone.flashStatusMs = kDefaultFlashStatusMs;
    phone.rebootMs = kDefaultRebootMs;
    return phone;
}

std::string SetField(Phone& phone, const std::string& key, const std::string& value) {
    // The table comes first and its answer is final, including a refusal.
    if (const Field* field = FindField(key)) return field->set(phone, value);
    // Applies only to a valid slot number; one out of range falls through and ends as an unknown
    // key.
    if (FindSlotKey(key)) return key + " is set by FlashDevice";
    if (std::optional<std::string> raw = RawField(key)) return SetRawField(phone, key, *raw, value);
    std::optional<IndexedKey> indexed = FindIndexedKey(key);
    if (!indexed) return UnknownKey(key);
    // Parsed before the map is touched, because its subscript adds an entry for a new index and a
    // refused value must not leave one behind.
    std::optional<std::vector<int>> values = ParseIntegerList(value);
    if (!values) return key + " takes whole numbers separated by commas";
    (phone.*indexed->tests)[indexed->index] = OutcomeList(std::move(*values));
    return {};
}

std::string GetField(const Phone& phone, const std::string& key, std::string& value) {
    // `value` is written only on success; after an unknown key the caller still has its old
    // content.
    if (const Field* field = FindField(key)) {
        value = field->get(phone);
        return {};
    }
    if (std::optional<std::pair<SlotReader, int>> slot = FindSlotKey(key)) {
        // Slots read as empty until a file set has been flashed, so the record is not touched
        // before that.
        value = phone.lastFlash ? slot->first(phone.lastFlash->slots[slot->second]) : std::string();
        return {};
    }
    if (std::optional<std::string> raw = RawField(key)) {
        auto found = phone.rawTexts.find(*raw);
        value = found == phone.rawTexts.end() ? std::string() : FormatHexBytes(found->second);
        return {};
    }
    std::optional<IndexedKey> indexed = FindIndexedKey(key);
    if (!indexed) return UnknownKey(key);
    const auto& tests = phone.*indexed->tests;
    auto found = tests.find(indexed->index);
    // A test that was never set reads "0", the same text an empty outcome list gives.
    value = found == tests.end() ? "0" : FormatIntegerList(found->second.Values());
    return {};
}

}  // namespace rvx::lab
