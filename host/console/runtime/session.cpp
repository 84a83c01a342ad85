#include "host/console/runtime/session.h"

#include <algorithm>

#include "host/console/output/texts.h"
#include "host/console/runtime/interrupts.h"
#include "host/console/runtime/lab_control.h"
#include "platform/platform.h"

namespace rvx::console {
namespace {

// The listener's first look comes after its initial 10 s and a 2 s settle
// per arrival, in module time; this bounds the wait generously.
constexpr int kListenerBoundModuleMs = 60000;
constexpr int kPollRealMs = 20;
// Real time for the work itself, on top of the module time.
constexpr int kSlackRealMs = 10000;
constexpr int kQuietRoundsForAMissingPhone = 5;
// The round counter past the listener's first round: the second has begun.
constexpr int kFirstRoundDone = 2;
constexpr char kConnectionPrefix[] = "USB ";

}  // namespace

Session::Session(Screen& screen) : host_(screen) {}

Session::~Session() { End(); }

bool Session::Start(const DeploymentRequest& request, std::string& error) {
    speed_ = request.speed;
    platform::SetClockFactor(speed_);
    if (!deployment_.Create(request, error)) return false;
    // The module reads its sample and result files from the current folder.
    previousDirectory_ = platform::CurrentDirectory();
    platform::SetCurrentDirectory(deployment_.Folder());
    if (!module_.Load(deployment_.ModuleFile(), deployment_.SourceModuleFile(), error)) return false;
    manufacturers_ = std::make_unique<Manufacturers>(module_, host_);
    if (!manufacturers_->Made()) {
        error = "the module made no manufacturer object";
        return false;
    }
    const wchar_t* folder = deployment_.Folder().c_str();
    int mainResult = Main().Initialize(&parameters_, folder);
    int extResult = Ext().Initialize(&parameters_, folder);
    if (mainResult != 0 || extResult != 0) {
        error = "Initialize answered " + std::to_string(mainResult != 0 ? mainResult : extResult);
        return false;
    }
    return true;
}

bool Session::StartListener() {
    if (listening_) return false;
    roundsBeforeListening_ = DetectionRounds();
    module_.setConnectionAlert(&alerts_);
    listening_ = true;
    return true;
}

bool Session::ListenForPhones(bool settle) {
    StartListener();
    return !settle || WaitForListener([] { return false; }, nullptr);
}

bool Session::ListenForPhoneOn(const std::string& slot,
                               const std::function<void(const std::vector<std::string>&)>& seen) {
    StartListener();
    std::wstring wanted = Connection(slot).value_or(L"");
    std::string id = platform::WideToUtf8(wanted);
    return WaitForListener(
        [this, id] {
            std::vector<std::string> connected = alerts_.ConnectedIds();
            return id.empty() ? !connected.empty()
                              : std::find(connected.begin(), connected.end(), id) != connected.end();
        },
        seen);
}

// A phone that never arrives (a lab file's faults) holds the wait only until
// several whole rounds in a row brought nothing new: rounds, not polls, so a
// loaded machine that polls seldom waits no longer and no shorter.
bool Session::WaitForListener(const std::function<bool()>& enough,
                              const std::function<void(const std::vector<std::string>&)>& seen) {
    const int boundRealMs = kListenerBoundModuleMs / speed_ + kSlackRealMs;
    int markedRound = -1;
    std::size_t markedAlerts = 0;
    std::size_t shownAlerts = 0;
    int quietRounds = 0;
    if (seen) seen(alerts_.ConnectedIds());
    for (int waited = 0; waited < boundRealMs; waited += kPollRealMs) {
        std::size_t alerts = alerts_.Count();
        if (seen && alerts != shownAlerts) seen(alerts_.ConnectedIds());
        shownAlerts = alerts;
        if (enough()) return true;
        int round = DetectionRounds() - roundsBeforeListening_;
        if (round >= kFirstRoundDone && round != markedRound) {
            bool quiet = markedRound >= kFirstRoundDone && alerts == markedAlerts;
            quietRounds = quiet ? quietRounds + (round - markedRound) : 0;
            bool everyPhoneHere = alerts_.ConnectedIds().size() >= PluggedLabPhones();
            if (quietRounds > 0 && (everyPhoneHere || quietRounds >= kQuietRoundsForAMissingPhone)) return true;
            markedRound = round;
            markedAlerts = alerts;
        }
        if (Interrupts::Instance().WaitFor(kPollRealMs)) return false;
    }
    return false;
}

std::optional<std::wstring> Session::Connection(const std::string& given) const {
    if (!given.empty()) {
        std::string id = AllDigits(given) ? kConnectionPrefix + given : given;
        return platform::Utf8ToWide(id);
    }
    std::vector<std::string> connected = alerts_.ConnectedIds();
    if (connected.empty()) return std::nullopt;
    return platform::Utf8ToWide(connected.front());
}

void Session::End() {
    manufacturers_.reset();
    module_.Unload();
    if (!previousDirectory_.empty()) {
        platform::SetCurrentDirectory(previousDirectory_);
        previousDirectory_.clear();
    }
}

}  // namespace rvx::console
