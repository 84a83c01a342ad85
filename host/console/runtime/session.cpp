#include "host/console/runtime/session.h"

#include <cctype>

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
constexpr char kConnectionPrefix[] = "USB ";

// The objects of the phone this thread works on, when several run at once.
thread_local const PhoneObjects* threadObjects = nullptr;

bool AllDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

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

bool Session::ListenForPhones(bool settle) {
    if (!listening_) {
        module_.setConnectionAlert(&alerts_);
        listening_ = true;
    }
    return !settle || WaitForSettledListener();
}

// Settled: a whole detection round passed without a new alert, after the
// listener's first round, and every plugged lab phone is connected. A phone
// that never arrives (a lab file's faults) holds the wait only until several
// rounds in a row brought nothing new.
bool Session::WaitForSettledListener() {
    if (deployment_.Installed()) return WaitUntilListenerQuiet(alerts_, speed_);
    const int boundRealMs = kListenerBoundModuleMs / speed_ + kSlackRealMs;
    int waited = 0;
    int markedRound = -1;
    std::size_t markedAlerts = 0;
    int quietRounds = 0;
    while (waited < boundRealMs) {
        int round = DetectionRounds();
        if (round >= 2 && round != markedRound) {
            std::size_t alerts = alerts_.Count();
            quietRounds = markedRound >= 2 && alerts == markedAlerts ? quietRounds + 1 : 0;
            bool everyPhoneHere = alerts_.ConnectedIds().size() >= PluggedLabPhones();
            if (quietRounds > 0 && (everyPhoneHere || quietRounds >= kQuietRoundsForAMissingPhone)) return true;
            markedRound = round;
            markedAlerts = alerts;
        }
        if (Interrupts::Instance().WaitFor(kPollRealMs)) return false;
        waited += kPollRealMs;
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
