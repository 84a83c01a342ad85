// libFuzzer target: the status codes a flashing library sends, through a
// flash console's OnStatus, each report caught by the host on its own.
// - every report is activity 1 with both values equal, from 0 to 100;
// - a report lies in the band of the console's stage (0-10, 10-65, 65-95,
//   then 95), the stage grows by one after each 100 % status, so the band's
//   start never goes down over a run; within a stage the percentage reports
//   follow their percentage, and every other code reports the band's start
//   (the library's codes may go back, so the values may too);
// - the texts: none for 0 % and 100 %, the sweep text for 10 % to 90 %, each
//   code's own for 0 to 26, the flashing text for every other code;
// - code 1 ends the run as a success, code 2 as a failure, no other code
//   ends it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "product/flashing/flash_console.h"
#include "progress/progress_reporter.h"

namespace {

using rvx::fuzz::Check;

constexpr std::size_t kMaxCodes = 48;
constexpr int kBandStarts[] = {0, 10, 65, 95};
constexpr int kBandEnds[] = {10, 65, 95, 95};
constexpr int kLastStage = 3;
constexpr double kFastClock = 1e6;  // the reporter's one-second delivery delay becomes a microsecond

struct Report {
    int activity = -1;
    std::wstring text;
    int value1 = -1;
    int value2 = -1;
    int count = 0;
};

class CatchingHost final : public IHostCallback {
public:
    void Placeholder1() override {}
    int OnProgress(const wchar_t*, IProgress* progress) override {
        report.activity = progress->GetActivity();
        report.text = progress->GetProgressText() ? progress->GetProgressText() : L"";
        report.value1 = progress->GetProgressValue1();
        report.value2 = progress->GetProgressValue2();
        ++report.count;
        return 0;
    }
    int RequestUserAction(const wchar_t*, int, int, const wchar_t*, const wchar_t*, IStringList*, int, int*,
                          IString*) override {
        return 0;
    }
    Report report;
};

class QuietFlasher final : public VarnUsbFlash {
public:
    int GetPortInfo(PortInfoSink*) override { return 1; }
    int OpenDevice(const wchar_t*) override { return 1; }
    int FlashDevice(const VarnFlashFiles*, EventListener*) override { return 1; }
    int CloseDevice() override { return 0; }
};

class QuietFlashCalls final : public rvx::FlashCalls {
public:
    VarnUsbFlash* CreateFlasher() override { return &flasher_; }
    void ReleaseFlasher(VarnUsbFlash*) override {}
    int ListenMessages(EventListener*) override { return 0; }
    int CancelListenMessages(EventListener*) override { return 0; }
    int ListenForUsb(EventListener*) override { return 0; }
    int CancelListenForUsb(EventListener*) override { return 0; }

private:
    QuietFlasher flasher_;
};

bool IsPercentCode(int code) { return code >= 27 && code <= 37; }

void CheckText(int code, const std::wstring& text) {
    if (code == 27 || code == 37) return Check(text.empty());
    if (IsPercentCode(code)) return Check(text == L"Phone is Flashing, please wait ...");
    if (code >= 0 && code <= 26) return Check(!text.empty());
    Check(text == L"Phone is Flashing, please wait ... ");
}

// The codes: mostly those a library sends, now and then any number.
std::vector<int> Codes(FuzzedDataProvider& input) {
    std::vector<int> codes;
    while (codes.size() < kMaxCodes && input.remaining_bytes() > 0) {
        codes.push_back(input.ConsumeBool() ? input.ConsumeIntegralInRange(0, 40) : input.ConsumeIntegral<int>());
    }
    return codes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool fastClock = (rvx::platform::SetClockFactor(kFastClock), true);
    (void)fastClock;
    FuzzedDataProvider input(data, size);
    const std::vector<int> codes = Codes(input);
    const std::vector<std::wstring> files(rvx::FlashConsole::kFlashedFileCount, L"f");

    QuietFlashCalls calls;
    rvx::FlashConsole console(calls);
    int stage = 0, lowestAllowed = 0, previous = -1, previousPercent = -1;
    bool ended = false;
    for (int code : codes) {
        CatchingHost host;
        {
            rvx::ProgressReporter reporter(&host, L"fuzz");
            console.Prepare(&reporter, &files, false, L"device");
            console.OnStatus(code);
        }  // the reporter waits for its one delivery
        const Report& report = host.report;
        Check(report.count == 1 && report.activity == 1 && report.value1 == report.value2);
        const int value = report.value1;
        Check(value >= 0 && value <= 100);
        Check(value >= kBandStarts[stage] && value <= kBandEnds[stage] && value >= lowestAllowed);
        if (IsPercentCode(code)) {
            const int percent = (code - 27) * 10;
            Check(value == rvx::FlashOverallProgress(stage, percent));
            if (previousPercent >= 0 && percent >= previousPercent) Check(value >= previous);
            previousPercent = percent;
            previous = value;
        } else {
            Check(value == kBandStarts[stage]);
        }
        CheckText(code, report.text);
        Check(console.Succeeded() == (code == 1));
        ended = ended || code == 1 || code == 2;
        Check(console.WaitForEnd(0) == ended);
        if (code == 37) {
            stage = std::min(stage + 1, kLastStage);
            previousPercent = -1;
        }
        lowestAllowed = kBandStarts[stage];
    }
    return 0;
}
