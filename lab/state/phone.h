#pragma once
// One simulated phone and the keys its fields are set by (shared by the
// control API and the lab file).
#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "companions/usb_flash.h"

namespace rvx::lab {

// Outcomes of one test or of the restart, in call order; the last repeats.
class OutcomeList {
public:
    OutcomeList() = default;
    explicit OutcomeList(std::vector<int> values) : values_(std::move(values)) {}
    int Take();
    const std::vector<int>& Values() const { return values_; }
    // Keeps the place reached in `earlier` when both list the same outcomes.
    void ContinueFrom(const OutcomeList& earlier);

private:
    std::vector<int> values_;  // empty: always 0
    std::size_t next_ = 0;
};

// The texts of one identity field, one a read; the last repeats (a field
// that reads one way, then another). Set from "A | B"; one text without a bar.
class TextList {
public:
    TextList() : texts_(1) {}
    explicit TextList(std::wstring text) : texts_{std::move(text)} {}
    static TextList FromUtf8(const std::string& text);
    const std::wstring& Take();
    // The texts as set, " | " between them.
    std::wstring Text() const;
    // Keeps the place reached in `earlier` when both hold the same texts.
    void ContinueFrom(const TextList& earlier);

private:
    std::vector<std::wstring> texts_;  // at least one
    std::size_t next_ = 0;
};

// Where a phone is in the cycle a restart starts: away, in flashing mode,
// being flashed, rebooting, and back to normal.
enum class FlashMode { Normal, Restarting, Waiting, Flashing, Rebooting };

// One file set slot as FlashDevice received it.
struct FlashSlotRecord {
    std::wstring path;
    int value1 = 0;
    int value2 = 0;
    bool inUse = false;
};

// The last file set flashed into the phone, kept for tests.
struct FlashRecord {
    std::array<FlashSlotRecord, kFlashFileSlotCount> slots;
    int notRefurbish = 0;
    int alwaysOne = 0;
    int alwaysZero = 0;
};

// The lab's state of one restart cycle; set by the lab, not by keys.
struct FlashCycle {
    FlashMode mode = FlashMode::Normal;
    unsigned long id = 0;         // 0: no cycle
    int restartedBy = 0;          // the adapter whose RestartPhone started it
    int openedBy = 0;             // the flasher holding the flash port open
    int runFlasher = 0;           // the flasher whose FlashDevice started the run
    bool closed = false;          // the run's device was closed
    std::wstring packageVersion;  // the version the flashed files name
};

struct Phone {
    std::wstring model;
    TextList typeDesignator;
    TextList cpc;
    TextList imei;
    TextList hwid;
    TextList swVersion;
    TextList psn;
    // Bytes a text read hands out instead of its field, as given (no code
    // page, no terminating zero of their own), by the field's key.
    std::map<std::string, std::string> rawTexts;
    // A text call that fills the buffer as strncpy does: no terminating zero
    // when the text fills it; empty: none.
    std::string unterminated;
    // A data link call that hangs once: it answers only when the phone leaves
    // its link, or after hangMs lab ms when above 0; the key is then empty.
    std::string hang;
    int hangMs = 0;
    std::wstring usbName;
    int port = 0;
    std::optional<std::wstring> portName;  // unset: made from the port number
    std::wstring deviceName;
    bool present = false;
    bool mapped = true;
    bool dataLink = true;  // 0: a serial device of another make; its port opens, no read answers
    OutcomeList restart;
    std::wstring restartError;
    std::map<int, OutcomeList> selfTests;
    std::map<int, OutcomeList> hardwareTests;
    // A call name: the phone leaves right after it answered that call once
    // (a phone pulled out mid-test); empty: never.
    std::string leaveAfter;
    // What type_designator becomes once GetTypeDesignator has answered (a
    // designator that reads one way, then another); empty: it stays.
    std::wstring nextTypeDesignator;
    // The port the phone comes back on from its next restart cycle; unset: its own.
    std::optional<int> portAfterFlash;

    // Flashing mode and the restart cycle, all delays in lab milliseconds.
    std::wstring flashPort;                       // the PortInfo text OpenDevice takes
    std::optional<std::wstring> flashDeviceName;  // unset: the device name
    bool flashAppears = true;                     // 0: a restart brings it back normally
    bool flashListed = true;                      // 0: GetPortInfo leaves it out
    std::vector<int> flashScript;
    int flashFailAfter = 0;  // above 0: status 2 after that many codes
    std::vector<int> flashAfterClose;
    std::wstring flashVersion;  // empty: the version the package names
    int restartMs = 0;
    int flashAppearMs = 0;
    int flashStatusMs = 0;
    int rebootMs = 0;
    int hardwareTestMs = 0;  // how long GetHardwareTest drives the device
    int closePortMs = 0;     // how long ClosePort on it takes

    // Set by the lab, not by keys.
    unsigned long attachment = 0;  // which arrival the phone is in; links of older ones are lost
    std::wstring connection;       // connection id of the adapter open on it
    FlashCycle flash;
    std::optional<FlashRecord> lastFlash;

    std::wstring PortName() const;
    std::wstring FlashDeviceName() const;
    // Enumerated as a phone in normal mode (not restarting or flashing).
    bool InNormalMode() const { return flash.mode == FlashMode::Normal; }
};

// A phone numbered `number` with the defaults of `model` (UTF-8), detached.
Phone MakePhone(int number, const std::string& model);

// Sets one field from its key and UTF-8 text; an error text on failure.
std::string SetField(Phone& phone, const std::string& key, const std::string& value);
// The field's UTF-8 text into `value`; an error text on failure.
std::string GetField(const Phone& phone, const std::string& key, std::string& value);

// The keys of the fields the seven text reads hand out, `model` first.
const std::vector<std::string>& TextReadKeys();

// The status codes of a full run: the stages, three percentage sweeps,
// "finished".
const std::vector<int>& DefaultFlashScript();

// The keys `model` and `present` play a part of their own in the lab file.
constexpr const char* kModelKey = "model";
constexpr const char* kPresentKey = "present";

}  // namespace rvx::lab
