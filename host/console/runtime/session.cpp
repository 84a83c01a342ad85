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
// Real time without news before a phone the lab has plugged is given up.
constexpr int kMissingPhoneRealMs = 2000;
// The round counter past the listener's first round: the second has begun.
constexpr int kFirstRoundDone = 2;
constexpr char kConnectionPrefix[] = "USB ";

// The objects of the phone this thread works on, when several run at once.
thread_local const PhoneObjects* threadObjects = nullptr;

}  // namespace

Session::Session(Screen& screen) : host_(screen) {}

Session::~Session() { End(); }

bool Session::Start(const DeploymentRequest& request, std::string& error) {
    speed_ = request.speed;
    platform::SetClockFactor(speed_);
    if (!deployment_.Create(request, error)) return false;
    if (deployment_.Installed()) speed_ = deployment_.InstalledAt().clockFactor;
    // The module reads its sample and result files from the current folder.
    previousDirectory_ = platform::CurrentDirectory();
    platform::SetCurrentDirectory(deployment_.Folder());
    if (!module_.Load(deployment_.ModuleFile(), deployment_.SourceModuleFile(), error)) return false;
    manufacturers_ = MakeManufacturers(host_, error);
    return manufacturers_ != nullptr;
}

std::unique_ptr<Manufacturers> Session::MakeManufacturers(IHostCallback& host, std::string& error) {
    auto made = std::make_unique<Manufacturers>(module_, host);
    if (!made->Made()) {
        error = "the module made no manufacturer object";
        return nullptr;
    }
    const wchar_t* folder = deployment_.Folder().c_str();
    int mainResult = made->Main().Initialize(&parameters_, folder);
    int extResult = made->Ext().Initialize(&parameters_, folder);
    if (mainResult != 0 || extResult != 0) {
        error = "Initialize answered " + std::to_string(mainResult != 0 ? mainResult : extResult);
        return nullptr;
    }
    return made;
}

IPelmManufacturer& Session::Main() {
    return threadObjects ? threadObjects->manufacturers->Main() : manufacturers_->Main();
}

IPelmManufacturerExt& Session::Ext() {
    return threadObjects ? threadObjects->manufacturers->Ext() : manufacturers_->Ext();
}

ConsoleHostCallback& Session::Host() { return threadObjects ? *threadObjects->host : host_; }

Session::ThreadObjects::ThreadObjects(PhoneObjects objects) : objects_(objects) { threadObjects = &objects_; }

Session::ThreadObjects::~ThreadObjects() { threadObjects = nullptr; }

bool Session::StartListener() {
    if (listening_) return false;
    roundsBeforeListening_ = DetectionRounds();
    module_.setConnectionAlert(&alerts_);
    listening_ = true;
    return true;
}

bool Session::ListenForPhones(bool settle) {
    StartListener();
    return !settle || WaitForListener([](const std::vector<std::string>&) { return false; }, nullptr);
}

bool Session::ListenForPhoneOn(const std::string& slot, const SlotsSeen& seen) {
    StartListener();
    std::string id = platform::WideToUtf8(Connection(slot).value_or(L""));
    return WaitForListener(
        [id](const std::vector<std::string>& connected) {
            return id.empty() ? !connected.empty()
                              : std::find(connected.begin(), connected.end(), id) != connected.end();
        },
        seen);
}

// A phone that never arrives (a lab file's faults) holds the wait only until
// several whole rounds in a row brought nothing new, and some real time
// passed: rounds, not polls, so a loaded machine that polls seldom does not
// give up sooner in module time, and the real time, because at a high speed
// a loaded machine's slow arrivals fail a few rounds in a row.
bool Session::WaitForListener(const std::function<bool(const std::vector<std::string>&)>& enough,
                              const SlotsSeen& seen) {
    if (deployment_.Installed()) return WaitUntilListenerQuiet(alerts_, speed_);
    const int boundRealMs = kListenerBoundModuleMs / speed_ + kSlackRealMs;
    int markedRound = -1;
    std::size_t markedAlerts = 0;
    int quietRounds = 0;
    int lastNewsMs = 0;
    std::vector<std::string> shown;
    for (int waited = 0; waited < boundRealMs; waited += kPollRealMs) {
        std::size_t alerts = alerts_.Count();
        std::vector<std::string> connected = alerts_.ConnectedIds();
        if (seen && (waited == 0 || connected != shown)) seen(connected);
        shown = connected;
        if (enough(connected)) return true;
        int round = DetectionRounds() - roundsBeforeListening_;
        if (round >= kFirstRoundDone && round != markedRound) {
            bool quiet = markedRound >= kFirstRoundDone && alerts == markedAlerts;
            quietRounds = quiet ? quietRounds + (round - markedRound) : 0;
            if (!quiet) lastNewsMs = waited;
            bool everyPhoneHere = connected.size() >= PluggedLabPhones();
            bool givenUp = quietRounds >= kQuietRoundsForAMissingPhone && waited - lastNewsMs >= kMissingPhoneRealMs;
            if (quietRounds > 0 && (everyPhoneHere || givenUp)) return true;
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
