// The whole-process harness: loads a copy of the built module by its exports,
// as a host does, with the phone lab behind its companions, and prints each
// figure as a ratio to a floor timed in the same run. It asserts nothing;
// bench/README.md holds the goals and the measured values.
//
//   module_bench [--brief] [--runs N] [--idle-seconds S] [--only NAME]
//   (NAME: timed, connections, idle, memory, packages, models, info, update-log)
//
// --brief speeds the module's and the lab's clocks up and shortens every
// figure (CI runs it once that way: it must finish, its numbers mean little).
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_host.h"
#include "companions/data_adapter.h"
#include "companions/phone_detect.h"
#include "connections/model_usb_names.h"
#include "formats/xml/dom.h"
#include "host/test_host/test_host.h"
#include "lab/packages/package_generator.h"
#include "phone_lab/lab.hpp"
#include "platform/platform.h"
#include "rvx/exports.h"

namespace {

namespace platform = rvx::platform;
namespace testhost = rvx::testhost;
namespace hostobj = rvx::hostobj;

// Positions in kModuleExportNames, in the order the exports are declared.
enum ExportIndex { kCreate, kCreateExt, kDelete, kDeleteExt, kSetAlert, kSetReportServer };

struct Options {
    bool brief = false;
    int runs = 3;
    int idleSeconds = 60;
    std::string only;
};

using Seconds = std::chrono::duration<double>;

double RealSecondsOf(const std::function<void()>& step) {
    auto start = std::chrono::steady_clock::now();
    step();
    return Seconds(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    if (values.empty()) return 0;
    std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void PrintRatio(const std::string& figure, const std::vector<double>& ratios, double goal) {
    std::printf("ratio %-58s %9.4f  (goal <= %.2f; runs:", figure.c_str(), Median(ratios), goal);
    for (double r : ratios) std::printf(" %.4f", r);
    std::printf(")\n");
    std::fflush(stdout);
}

void PrintValue(const std::string& figure, const std::vector<double>& values, const char* unit, const char* goal) {
    std::printf("value %-58s %9.4f %s  (goal %s; runs:", figure.c_str(), Median(values), unit, goal);
    for (double v : values) std::printf(" %.4f", v);
    std::printf(")\n");
    std::fflush(stdout);
}

// A copy of the module in a folder of its own, with a settings file that
// sets its clock (and its package folder, when one is given), loaded by path.
class Deployment {
public:
    Deployment(double clockFactor, const std::wstring& packageFolder, bool withPictures,
               const std::string& moreSettings) {
        folder_ = platform::WithTrailingSeparator(std::filesystem::temp_directory_path().wstring()) + L"rvx-bench-" +
                  std::to_wstring(std::random_device{}());
        platform::CreateDirectory(folder_);
        folder_ = platform::WithTrailingSeparator(folder_);
        std::vector<char> bytes;
        if (!platform::ReadWholeFile(platform::HostExecutableFolder() + kModuleFileName, bytes)) return;
        platform::WriteWholeFile(folder_ + kModuleFileName, bytes.data(), bytes.size());
        std::string settings = "test_clock_factor = " + std::to_string(static_cast<int>(clockFactor)) + "\n";
        if (!packageFolder.empty()) settings += "package_folder = " + platform::WideToUtf8(packageFolder) + "\n";
        settings += moreSettings;
        platform::WriteWholeFile(folder_ + L"service_module.cfg", settings.data(), settings.size());
        if (withPictures) CopyPictures();
        module_ = platform::SharedLibrary::Load(folder_ + kModuleFileName);
    }
    ~Deployment() {
        module_.Unload();
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(folder_), ignored);
    }
    Deployment(const Deployment&) = delete;
    Deployment& operator=(const Deployment&) = delete;

    bool Loaded() const { return module_.IsLoaded(); }
    const std::wstring& Folder() const { return folder_; }
    template <typename Fn>
    Fn Export(ExportIndex index) const {
        return reinterpret_cast<Fn>(module_.Symbol(kModuleExportNames[index]));
    }

private:
    // The model pictures beside the built module, which the module reads
    // beside itself.
    void CopyPictures() const {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(platform::HostExecutableFolder(), ignored)) {
            const std::wstring extension = entry.path().extension().wstring();
            if (extension != L".png" && extension != L".jpg") continue;
            std::vector<char> bytes;
            if (platform::ReadWholeFile(entry.path().wstring(), bytes))
                platform::WriteWholeFile(folder_ + entry.path().filename().wstring(), bytes.data(), bytes.size());
        }
    }

    std::wstring folder_;
    platform::SharedLibrary module_;
};

// The registered alert sink: the recorder until the phones are served, then a
// sink that only copies (the recorder keeps every alert, which would count as
// the module's time and memory).
class SwitchingSink final : public IConnectionAlert {
public:
    explicit SwitchingSink(IConnectionAlert* first) : target_(first) {}
    void OnConnectionChanged(const wchar_t* text, IDeviceConnection* connection) override {
        target_.load()->OnConnectionChanged(text, connection);
    }
    void SwitchTo(IConnectionAlert* target) { target_.store(target); }

private:
    std::atomic<IConnectionAlert*> target_;
};

// The module loaded, listening, with `phones` lab phones served.
class Session {
public:
    Session(const Options& options, int phones, const std::wstring& packageFolder = L"", bool withPictures = false,
            const std::string& moreSettings = "")
        : factor_(options.brief ? 50 : 1), deployment_(factor_, packageFolder, withPictures, moreSettings) {
        phone_lab::Reset();
        phone_lab::SetClockFactor(factor_);
        platform::SetClockFactor(factor_);
        if (!deployment_.Loaded()) return;
        for (int number = 1; number <= phones; ++number) phone_lab::AddPhone(number, "Orvel M10(QH-101)").Attach();
        deployment_.Export<SetConnectionAlertInterfaceFn>(kSetAlert)(&sink_);
        manufacturer_ = deployment_.Export<CreateManufacturerInterfaceFn>(kCreate)(&host_);
        // Ten seconds before the first look, then about three per phone.
        ready_ = alerts_.WaitForAlerts(static_cast<std::size_t>(phones), 120000);
        // The last alert comes before its phone is recorded.
        platform::SleepMs(200);
        sink_.SwitchTo(&copying_);
    }
    ~Session() {
        if (manufacturer_) deployment_.Export<DeleteManufacturerInterfaceFn>(kDelete)(manufacturer_);
        platform::SetClockFactor(1);
    }

    bool Ready() const { return manufacturer_ && ready_; }
    // What the host's own sink costs: the floor calls the same kind.
    IConnectionAlert& HostSink() { return copying_; }
    IPelmManufacturer& Manufacturer() { return *manufacturer_; }
    double Factor() const { return factor_; }
    const std::wstring& Folder() const { return deployment_.Folder(); }

private:
    double factor_;
    Deployment deployment_;
    testhost::AlertRecorder alerts_;
    rvx::bench::CopyingAlertSink copying_;
    SwitchingSink sink_{&alerts_};
    testhost::TestHostCallback host_;
    IPelmManufacturer* manufacturer_ = nullptr;
    bool ready_ = false;
};

std::wstring ImeiOf(int number) { return platform::Utf8ToWide(phone_lab::Phone(number).Get("imei")); }

// ---- the timed operations: duration / the sum of their mandated waits ----

// A folder of `count` VPL files that all fit phone 1, each offered as a
// package of its own (CPC_VERSION names, versions that never merge).
class PackageFolder {
public:
    PackageFolder() {
        folder_ = platform::WithTrailingSeparator(std::filesystem::temp_directory_path().wstring()) +
                  L"rvx-bench-packages-" + std::to_wstring(std::random_device{}());
        platform::CreateDirectory(folder_);
        folder_ = platform::WithTrailingSeparator(folder_);
    }
    // Once the phone is there (its product code is the lab's).
    void Fill(int count) {
        const std::wstring designator = phone_lab::PackageDesignator(L"QH-101");
        const std::wstring cpc = platform::Utf8ToWide(phone_lab::Phone(1).Get("cpc"));
        const std::string text = phone_lab::VplText({cpc}, {L"a.bin"});
        for (int i = 0; i < count; ++i) {
            std::wstring name = designator + L"_" + cpc + L"_20.1." + std::to_wstring(i) + L".vpl";
            platform::WriteWholeFile(folder_ + name, text.data(), text.size());
            files_.push_back(folder_ + name);
        }
    }
    ~PackageFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(folder_), ignored);
    }
    PackageFolder(const PackageFolder&) = delete;
    PackageFolder& operator=(const PackageFolder&) = delete;

    const std::wstring& Path() const { return folder_; }
    const std::vector<std::wstring>& Files() const { return files_; }

private:
    std::wstring folder_;
    std::vector<std::wstring> files_;
};

// Module ms after an update: the listener looks at the phone again (its link
// may have moved), so the next run finds it served.
constexpr std::uint32_t kSettleMs = 3000;

struct TimedOperation {
    const char* name;
    double waitsMs;  // module time the operation must wait
    std::function<int(IPelmManufacturer&, IPhoneIdentifier*)> run;
    std::uint32_t settleMs = 0;  // module ms after each run, not timed
};

std::vector<TimedOperation> TimedOperations(bool withBackup) {
    static hostobj::HostBinary settingsData(std::vector<char>{'s', 'e', 't', 's'});
    std::vector<TimedOperation> operations = {
        {"restore (100 x 10 ms) / 1.0 s", 1000,
         [](IPelmManufacturer& m, IPhoneIdentifier* id) {
             hostobj::HostStringList list;
             return m.RestoreUserData(L"bench", L"USB 65", id, L"", nullptr, &list, nullptr);
         }},
        {"settings definitions (100 x 10 ms) / 1.0 s", 1000,
         [](IPelmManufacturer& m, IPhoneIdentifier* id) {
             hostobj::HostBinary definitions, defaults;
             return m.GetSettingsDefinitions(L"bench", L"USB 65", id, 1, &definitions, &defaults, nullptr);
         }},
        {"settings default values (100 x 10 ms) / 1.0 s", 1000,
         [](IPelmManufacturer& m, IPhoneIdentifier* id) {
             hostobj::HostBinary defaults;
             return m.GetSettingsDefaultValues(L"bench", L"USB 65", id, 0, &defaults, nullptr);
         }},
        {"write settings (100 x 10 ms) / 1.0 s", 1000,
         [](IPelmManufacturer& m, IPhoneIdentifier* id) {
             return m.WriteSettings(L"bench", L"USB 65", id, &settingsData, nullptr);
         }},
    };
    if (withBackup)
        operations.push_back(
            {"backup (1 s + 101 x 200 ms) / 21.2 s", 21200, [](IPelmManufacturer& m, IPhoneIdentifier* id) {
                 hostobj::HostStringList list;
                 hostobj::HostString backupId;
                 return m.BackupUserData(L"bench", L"USB 65", id, 0, nullptr, &list, &backupId, nullptr);
             }});
    return operations;
}

// The self test of a QH-101 (seven tests, 50 ms before each) ends with the
// delivery of its reports, one second after the first; an update of a lab
// phone without delays of its own waits 100 + 50 ms, 1 s around the restart
// announcement twice, 1 s after flashing, 1 s after unsubscribing, 10 s of
// rebooting and 1 s before its success.
constexpr double kSelfTestWaitsMs = 50 + 1000;
constexpr double kUpdateWaitsMs = 100 + 50 + 4 * 1000 + 10000 + 1000;

TimedOperation SelfTestOperation() {
    return {"self test (50 ms + its delivery 1 s later) / 1.05 s", kSelfTestWaitsMs,
            [](IPelmManufacturer& m, IPhoneIdentifier*) {
                int status = 0;
                hostobj::HostBinary resultFile;
                hostobj::HostString error;
                return m.PhoneSelfTest(L"bench", L"USB 65", &status, &resultFile, &error);
            }};
}

// The first version GetPhoneInfo offers phone 1.
std::wstring FirstOffer(IPelmManufacturer& m) {
    hostobj::HostPhoneInformation info;
    hostobj::HostUpdateInformation update;
    hostobj::HostString error;
    int filled = 0;
    if (m.GetPhoneInfo(L"bench", L"USB 65", 1, &info, &filled, &update, &error) != 0) return L"";
    return update.Versions().Size() ? update.Versions().At(0)->Id() : L"";
}

TimedOperation UpdateOperation(const std::wstring& firmwareId) {
    return {"update (100 + 50 ms + 4 x 1 s + 10 s + 1 s) / 15.15 s", kUpdateWaitsMs,
            [firmwareId](IPelmManufacturer& m, IPhoneIdentifier* id) {
                hostobj::HostString error;
                return m.UpdatePhone(L"bench", L"USB 65", id, 0, L"", 1, 0, firmwareId.c_str(), L"", &error);
            },
            kSettleMs};
}

// A package folder with the generated packages of lab phone 1, once it is
// there (their product code is the lab's).
bool WritePhoneOnePackages(const std::wstring& folder) {
    phone_lab::GeneratedFolder written;
    return phone_lab::WritePackageFolder(folder, {{L"QH-101", platform::Utf8ToWide(phone_lab::Phone(1).Get("cpc"))}},
                                         written);
}

void MeasureTimedOperations(const Options& options) {
    PackageFolder packages;
    Session session(options, 1, packages.Path());
    if (!session.Ready() || !WritePhoneOnePackages(packages.Path())) {
        std::printf("timed operations: no phone served\n");
        return;
    }
    hostobj::HostPhoneIdentifier id(ImeiOf(1));
    std::vector<TimedOperation> operations = TimedOperations(!options.brief);
    operations.push_back(SelfTestOperation());
    // The phone's own times (its restart, the flashing port's appearance,
    // the status codes) are the lab's, not waits of the module: none.
    phone_lab::Phone(1).Set("restart_ms", 0).Set("flash_appear_ms", 0).Set("flash_status_ms", 0).Set("reboot_ms", 0);
    const std::wstring firmwareId = FirstOffer(session.Manufacturer());
    if (firmwareId.empty())
        std::printf("  no firmware offered: no update\n");
    else
        operations.push_back(UpdateOperation(firmwareId));
    for (const TimedOperation& operation : operations) {
        std::vector<double> ratios;
        for (int run = 0; run < options.runs; ++run) {
            int result = 0;
            double seconds = RealSecondsOf([&] { result = operation.run(session.Manufacturer(), &id); });
            if (result != 0) std::printf("  %s answered %d\n", operation.name, result);
            ratios.push_back(seconds * session.Factor() * 1000 / operation.waitsMs);
            platform::SleepMs(operation.settleMs);
        }
        PrintRatio(operation.name, ratios, 1.01);
    }
}

// ---- GetConnections / its host calls ----

void MeasureGetConnections(const Options& options) {
    Session session(options, 8);
    if (!session.Ready()) {
        std::printf("GetConnections: phones not served\n");
        return;
    }
    const int calls = options.brief ? 200 : 20000;
    rvx::bench::CopyingConnectionList list;
    std::vector<double> ratios;
    for (int run = 0; run < options.runs; ++run) {
        double module = RealSecondsOf([&] {
            for (int i = 0; i < calls; ++i) session.Manufacturer().GetConnections(L"bench", &list, nullptr);
        });
        // The floor: the same sixteen host calls (eight AddConnection, eight
        // alerts to the registered sink) with the texts just listed.
        std::vector<rvx::bench::CopiedConnection> texts;
        std::vector<rvx::bench::FixedConnection> entries;
        for (std::size_t i = 0; i < rvx::bench::kSlots; ++i) texts.push_back(list.Slot(i));
        for (const rvx::bench::CopiedConnection& c : texts) entries.emplace_back(c.id.c_str(), c.state, c.name.c_str());
        rvx::bench::CopyingConnectionList floorList;
        IDeviceConnectionList* hostList = &floorList;
        IConnectionAlert* hostSink = &session.HostSink();
        double floor = RealSecondsOf([&] {
            for (int i = 0; i < calls; ++i)
                for (std::size_t slot = 0; slot < rvx::bench::kSlots; ++slot) {
                    const rvx::bench::CopiedConnection& c = texts[slot];
                    hostList->AddConnection(c.id.c_str(), c.state, c.name.c_str());
                    hostSink->OnConnectionChanged(L"Not yet", &entries[slot]);
                }
        });
        ratios.push_back(module / floor);
    }
    PrintRatio("GetConnections per call / its host calls (8 phones)", ratios, 2.0);
}

// ---- the listener idle: CPU of the process while nothing changes ----

// CPU microseconds of `step`, repeated until it has used enough CPU for the
// process clock's ticks (10 ms under Wine) to stop mattering.
double CpuMicrosecondsPer(int minimumTimes, const std::function<void()>& step) {
    constexpr std::int64_t kEnoughCpuMicroseconds = 200000;
    std::int64_t before = platform::ProcessCpuMicroseconds();
    std::int64_t spent = 0;
    int times = 0;
    while (times < minimumTimes || spent < kEnoughCpuMicroseconds) {
        step();
        ++times;
        spent = platform::ProcessCpuMicroseconds() - before;
    }
    return static_cast<double>(spent) / times;
}

// The lab's work in one quiet cycle of the listener: one scan and, cycles
// being a second apart, one look at the lab file for changes (the lab looks
// at most four times a second, so a scan loop alone would hide that look).
double LabCycleCpuMicroseconds(int minimumTimes) {
    PhoneDetect* detect = CreatePhoneDetect();
    if (!detect) return 0;
    rvx::ModelUsbNames names;
    double scan = CpuMicrosecondsPer(minimumTimes, [&] {
        int count = 0;
        char detail[256] = {};
        detect->GetDeviceList(names.Pointers(), &count, detail, sizeof detail);
    });
    ReleasePhoneDetect(detect);
    const std::wstring labFile = platform::Utf8ToWide(phone_lab::LabFilePath());
    double look = CpuMicrosecondsPer(minimumTimes, [&] { platform::FileChangeStamp(labFile); });
    return scan + look;
}

void MeasureIdle(const Options& options) {
    Session session(options, 8);
    if (!session.Ready()) {
        std::printf("idle: phones not served\n");
        return;
    }
    const int seconds = options.brief ? 1 : options.idleSeconds;
    std::vector<double> total, module, labCycle;
    for (int run = 0; run < options.runs; ++run) {
        std::int64_t before = platform::ProcessCpuMicroseconds();
        double real = RealSecondsOf([&] { std::this_thread::sleep_for(std::chrono::seconds(seconds)); });
        double spent = static_cast<double>(platform::ProcessCpuMicroseconds() - before);
        // One scan per cycle, a cycle a second of module time.
        double cycles = real * session.Factor();
        labCycle.push_back(LabCycleCpuMicroseconds(options.brief ? 100 : 2000));
        double labShare = labCycle.back() * cycles;
        total.push_back(100 * spent / (real * 1e6));
        module.push_back(100 * std::max(0.0, spent - labShare) / (real * 1e6));
    }
    PrintValue("process CPU idle, 8 phones, listener and lab (% of a core)", total, "%", "-");
    PrintValue("lab's CPU per quiet cycle: one scan, one look at its file", labCycle, "us", "-");
    PrintValue("listener thread CPU idle, 8 phones, lab apart (% of a core)", module, "%", "<= 0.01 %");
}

// ---- GetAllModels / its floor ----

// One model of the catalogue as the module gave it, and the picture file in
// the module's folder that holds its image (empty: none).
struct CatalogueEntry {
    std::wstring name;
    std::vector<std::wstring> devices;
    std::wstring pictureFile;
};

// The file in `folder` whose bytes are `image` (empty: none, or no image):
// the picture the module read.
std::wstring FileHolding(const std::vector<char>& image, const std::wstring& folder) {
    if (image.empty()) return L"";
    std::error_code ignored;
    for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(folder), ignored)) {
        std::vector<char> bytes;
        if (platform::ReadWholeFile(file.path().wstring(), bytes) && bytes == image) return file.path().wstring();
    }
    return L"";
}

std::vector<CatalogueEntry> CatalogueOf(const hostobj::HostModelList& models, const std::wstring& folder) {
    std::vector<CatalogueEntry> catalogue;
    for (std::size_t i = 0; i < models.Size(); ++i) {
        hostobj::HostModelEntry& entry = *models.At(i);
        catalogue.push_back({entry.ModelName(), entry.ConnectionDevices().Items(), FileHolding(entry.Image(), folder)});
    }
    return catalogue;
}

// The floor: what the operation must do for each model, done by the harness
// on the same kind of host objects: its two debug lines, the entry's host
// calls and its picture file read whole.
void CatalogueFloor(const std::vector<CatalogueEntry>& catalogue) {
    hostobj::HostModelList models;
    for (const CatalogueEntry& row : catalogue) {
        platform::DebugLine(L"[ServiceModule00006]Module name is:");
        platform::DebugLine(row.name);
        IModelEntry* entry = models.AddModel();
        if (IStringList* devices = entry->GetConnectionDevices())
            for (const std::wstring& device : row.devices) devices->Add(device.c_str());
        if (IFunctionSupport* support = entry->GetFunctionSupport()) {
            support->SetSupportFlag2(1);
            support->SetSupportFlag3(1);
            support->SetSupportFlag4(1);
            support->SetSupportFlag5(1);
            support->SetSupportFlag6(1);
        }
        entry->SetModelName(row.name.c_str());
        std::vector<char> picture;
        if (!row.pictureFile.empty()) platform::ReadWholeFile(row.pictureFile, picture);
        entry->SetModelImage(picture.empty() ? nullptr : picture.data(), static_cast<int>(picture.size()));
    }
}

void MeasureGetAllModels(const Options& options) {
    Session session(options, 0, L"", true);
    if (!session.Ready()) {
        std::printf("GetAllModels: the module is not loaded\n");
        return;
    }
    hostobj::HostModelList first;
    if (session.Manufacturer().GetAllModels(L"bench", &first, nullptr) != 0) std::printf("  GetAllModels failed\n");
    const std::vector<CatalogueEntry> catalogue = CatalogueOf(first, session.Folder());
    const int calls = options.brief ? 100 : 5000;
    std::vector<double> ratios;
    for (int run = 0; run < options.runs; ++run) {
        double module = RealSecondsOf([&] {
            for (int i = 0; i < calls; ++i) {
                hostobj::HostModelList models;
                session.Manufacturer().GetAllModels(L"bench", &models, nullptr);
            }
        });
        double floor = RealSecondsOf([&] {
            for (int i = 0; i < calls; ++i) CatalogueFloor(catalogue);
        });
        ratios.push_back(module / floor);
    }
    const auto pictures = std::count_if(catalogue.begin(), catalogue.end(),
                                        [](const CatalogueEntry& row) { return !row.pictureFile.empty(); });
    PrintRatio("GetAllModels (" + std::to_string(catalogue.size()) + " models, " + std::to_string(pictures) +
                   " pictures) / its floor",
               ratios, 2);
}

// ---- GetPhoneInfo without offers / its floor ----

// The phone's texts in the order of kLinkReads.
enum LinkText {
    kModelText,
    kDesignatorText,
    kProductCodeText,
    kImeiText,
    kHardwareIdText,
    kVersionText,
    kLinkTextCount
};

// A text read of the data link as the module makes it: the lab's name of the
// call, the adapter's operation and the buffer the module passes.
struct LinkRead {
    const char* call;
    int (DataAdapter::*read)(char*, int);
    int bufferSize;
};

constexpr LinkRead kLinkReads[kLinkTextCount] = {
    {"GetModelName", &DataAdapter::GetModelName, kModelNameBufferSize},
    {"GetTypeDesignator", &DataAdapter::GetTypeDesignator, kIdentityTextBufferSize},
    {"GetCPC", &DataAdapter::GetCPC, kIdentityTextBufferSize},
    {"GetIMEINumber", &DataAdapter::GetIMEINumber, kIdentityTextBufferSize},
    {"GetHWID", &DataAdapter::GetHWID, kIdentityTextBufferSize},
    {"GetSWVersion", &DataAdapter::GetSWVersion, kShortTextBufferSize},
};

// Calls of a phone's link the floor does not make: one module call must make none.
constexpr const char* kOtherLinkCalls[] = {"CreateDataAdapter",  "OpenPort",     "ClosePort",
                                           "ReleaseDataAdapter", "GetPsnNumber", "GetSelfTestResult",
                                           "GetHardwareTest",    "RestartPhone", "GetLastErrorText"};

using LinkTexts = std::array<std::wstring, kLinkTextCount>;
using ReadCounts = std::array<int, kLinkTextCount>;

// The reads `call` makes on lab phone `number`, by the lab's call counters.
ReadCounts ReadsOf(int number, const std::function<void()>& call) {
    ReadCounts before{}, counts{};
    for (int i = 0; i < kLinkTextCount; ++i) before[i] = phone_lab::CallCount(kLinkReads[i].call, number);
    int othersBefore = 0;
    for (const char* other : kOtherLinkCalls) othersBefore += phone_lab::CallCount(other, number);
    call();
    for (int i = 0; i < kLinkTextCount; ++i) counts[i] = phone_lab::CallCount(kLinkReads[i].call, number) - before[i];
    int others = -othersBefore;
    for (const char* other : kOtherLinkCalls) others += phone_lab::CallCount(other, number);
    if (others != 0) std::printf("  GetPhoneInfo made %d calls of the link the floor does not make\n", others);
    return counts;
}

// The harness's own data adapter on a lab phone's port, made and released
// through the companion's exports as the module's are.
class OwnAdapter {
public:
    explicit OwnAdapter(int port) {
        if (CreateDataAdapter(&adapter_, port) != 0) {
            adapter_ = nullptr;
            return;
        }
        opened_ = adapter_->OpenPort(port, "bench floor") == 0;
    }
    ~OwnAdapter() {
        if (!adapter_) return;
        if (opened_) adapter_->ClosePort();
        ReleaseDataAdapter(&adapter_);
    }
    OwnAdapter(const OwnAdapter&) = delete;
    OwnAdapter& operator=(const OwnAdapter&) = delete;

    DataAdapter* Opened() const { return opened_ ? adapter_ : nullptr; }

private:
    DataAdapter* adapter_ = nullptr;
    bool opened_ = false;
};

// A port takes one adapter and the module's holds phone 1's, so the floor
// reads a twin: a second lab phone with phone 1's texts under a USB name the
// scan does not look for, which the module therefore never serves.
constexpr int kTwinPhone = 2;
constexpr char kUnscannedUsbName[] = "Bench twin USB";
constexpr const char* kTwinTexts[] = {"type_designator", "cpc", "imei", "hwid", "sw_version", "psn"};

phone_lab::Phone AttachTwinOfPhoneOne() {
    phone_lab::Phone one(1);
    phone_lab::Phone twin = phone_lab::AddPhone(kTwinPhone, one.Get("model"));
    for (const char* key : kTwinTexts) twin.Set(key, one.Get(key));
    return twin.Set("usb_name", kUnscannedUsbName).Attach();
}

std::wstring ReadText(DataAdapter& adapter, const LinkRead& read) {
    char buffer[kIdentityTextBufferSize];  // the largest the module passes
    std::fill_n(buffer, read.bufferSize, '\0');
    (adapter.*read.read)(buffer, read.bufferSize);
    return platform::AnsiBufferToWide(buffer, static_cast<std::size_t>(read.bufferSize));
}

// The host calls of GetPhoneInfo without offers, in its order, with the texts
// the phone gave and the model's picture.
void PhoneInfoHostCalls(IPhoneInformation& info, const LinkTexts& texts, const std::vector<char>& picture) {
    const std::wstring& version = texts[kVersionText];
    info.SetPhoneModel(texts[kModelText].c_str());
    if (IPhoneIdentifier* identifier = info.GetPhoneIdentifier()) identifier->SetId1(texts[kImeiText].c_str());
    info.SetImei(texts[kImeiText].c_str());
    info.SetHardwareId(texts[kHardwareIdText].c_str());
    if (IFirmwareVersion* firmware = info.GetFirmwareVersion()) firmware->SetName(version.c_str());
    if (IFirmwareVersion* firmware = info.GetFirmwareVersion()) {
        firmware->SetId(version.c_str());
        firmware->SetName(version.c_str());
        firmware->SetVariant(texts[kProductCodeText].c_str());
        firmware->SetDescription(version.c_str());
    }
    if (IFunctionSupport* support = info.GetFunctionSupport()) {
        support->SetSupportFlag3(0);
        support->SetSupportFlag1(1);
        support->SetSupportFlag2(1);
        support->SetSupportFlag4(1);
        support->SetSupportFlag5(1);
        support->SetSupportFlag6(1);
    }
    info.GetPhoneModel();
    info.SetImage(picture.data(), static_cast<unsigned int>(picture.size()));
}

// What one GetPhoneInfo without offers must do, as the module does it: its
// reads on the twin's link (each text converted to wide), its debug lines,
// its picture read whole and its host calls.
struct PhoneInfoFloor {
    DataAdapter* link = nullptr;
    ReadCounts reads{};
    std::vector<std::wstring> debugLines;
    std::wstring pictureFile;

    void Run(IPhoneInformation& info) const {
        LinkTexts texts;
        for (int i = 0; i < kLinkTextCount; ++i)
            for (int n = 0; n < reads[i]; ++n) texts[i] = ReadText(*link, kLinkReads[i]);
        for (const std::wstring& line : debugLines) platform::DebugLine(line);
        std::vector<char> picture;
        if (!pictureFile.empty()) platform::ReadWholeFile(pictureFile, picture);
        PhoneInfoHostCalls(info, texts, picture);
    }
};

int PhoneInfoWithoutOffers(IPelmManufacturer& m, IPhoneInformation& info) {
    rvx::bench::CopyingString error;
    int filled = 0;
    return m.GetPhoneInfo(L"bench", L"USB 65", 0, &info, &filled, nullptr, &error);
}

std::vector<std::wstring> LinesOf(const std::string& utf8) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (std::size_t end = utf8.find("\r\n"); end != std::string::npos; end = utf8.find("\r\n", start)) {
        lines.push_back(platform::Utf8ToWide(utf8.substr(start, end - start)));
        start = end + 2;
    }
    return lines;
}

// The module's debug lines of one GetPhoneInfo without offers, from its debug
// log file in a short load of its own (clocks sped up): the timed load has no
// log file, as the floor's lines reach none.
std::vector<std::wstring> PhoneInfoDebugLines(const Options& options) {
    Options quick = options;
    quick.brief = true;
    Session session(quick, 1, L"", true, "debug_log_file = module.log\n");
    const std::wstring log = session.Folder() + L"module.log";
    std::vector<char> before, after;
    rvx::bench::CopyingPhoneInformation info;
    if (!session.Ready() || !platform::ReadWholeFile(log, before) ||
        PhoneInfoWithoutOffers(session.Manufacturer(), info) != 0 || !platform::ReadWholeFile(log, after))
        return {};
    return LinesOf(std::string(after.begin() + static_cast<std::ptrdiff_t>(before.size()), after.end()));
}

// The floor's host calls are the module's: both made on the test host's
// objects, which log every call, and their logs compared.
bool SameHostCalls(IPelmManufacturer& m, const PhoneInfoFloor& floor) {
    hostobj::HostPhoneInformation module, harness;
    PhoneInfoWithoutOffers(m, module);
    floor.Run(harness);
    return module.Calls().Texts() == harness.Calls().Texts() &&
           module.Identifier().Calls().Texts() == harness.Identifier().Calls().Texts() &&
           module.Firmware().Calls().Texts() == harness.Firmware().Calls().Texts() &&
           module.Functions().Calls().Texts() == harness.Functions().Calls().Texts() &&
           module.Image().Bytes() == harness.Image().Bytes();
}

// A run alternates rounds of module calls and as many floor runs, so both
// meet the same machine load; a round is about this long on either target
// (a call takes microseconds natively, a millisecond under Wine).
constexpr double kRoundSeconds = 0.05;
constexpr int kRoundsPerRun = 20;
constexpr int kCalibrationCalls = 100;

double RepeatedSeconds(int times, const std::function<void()>& step) {
    return RealSecondsOf([&] {
        for (int i = 0; i < times; ++i) step();
    });
}

int CallsPerRound(const std::function<void()>& moduleCall) {
    double perCall = RepeatedSeconds(kCalibrationCalls, moduleCall) / kCalibrationCalls;
    return std::max(kCalibrationCalls, static_cast<int>(kRoundSeconds / std::max(perCall, 1e-9)));
}

std::vector<double> AlternatedRatios(const Options& options, const std::function<void()>& moduleCall,
                                     const std::function<void()>& floorRun) {
    const int calls = CallsPerRound(moduleCall);
    const int rounds = options.brief ? 1 : kRoundsPerRun;
    std::vector<double> ratios;
    for (int run = 0; run < options.runs; ++run) {
        double module = 0, floor = 0;
        for (int round = 0; round < rounds; ++round) {
            module += RepeatedSeconds(calls, moduleCall);
            floor += RepeatedSeconds(calls, floorRun);
        }
        ratios.push_back(module / floor);
    }
    return ratios;
}

// The floor of the module's phone 1, read on its twin: the reads one module
// call makes, its picture file and host calls checked against the module's.
bool FillFloor(IPelmManufacturer& m, const std::wstring& moduleFolder, PhoneInfoFloor& floor) {
    rvx::bench::CopyingPhoneInformation first;
    int result = 0;
    floor.reads = ReadsOf(1, [&] { result = PhoneInfoWithoutOffers(m, first); });
    if (result != 0) return false;
    IBinary& image = *first.GetImage();
    floor.pictureFile =
        FileHolding(std::vector<char>(image.GetData(), image.GetData() + image.GetSize()), moduleFolder);
    if (!SameHostCalls(m, floor)) std::printf("  the floor's host calls differ from the module's\n");
    return true;
}

void MeasureGetPhoneInfo(const Options& options) {
    PhoneInfoFloor floor;
    floor.debugLines = PhoneInfoDebugLines(options);
    Session session(options, 1, L"", true);
    if (!session.Ready() || floor.debugLines.empty()) {
        std::printf("GetPhoneInfo: no phone served, or no debug lines of the module's\n");
        return;
    }
    OwnAdapter link(std::atoi(AttachTwinOfPhoneOne().Get("port").c_str()));
    floor.link = link.Opened();
    if (!floor.link || !FillFloor(session.Manufacturer(), session.Folder(), floor)) {
        std::printf("GetPhoneInfo: the twin's port did not open or the call failed\n");
        return;
    }
    std::vector<double> ratios = AlternatedRatios(
        options,
        [&] {
            rvx::bench::CopyingPhoneInformation info;
            PhoneInfoWithoutOffers(session.Manufacturer(), info);
        },
        [&] {
            rvx::bench::CopyingPhoneInformation info;
            rvx::bench::CopyingString error;  // the host makes one for the module's call too
            floor.Run(info);
        });
    int reads = 0;
    for (int count : floor.reads) reads += count;
    PrintRatio("GetPhoneInfo, no offers (" + std::to_string(reads) + " reads, " +
                   std::to_string(floor.debugLines.size()) + " lines) / its floor",
               ratios, 2);
}

// ---- the package scan: N offered packages / the XML engine loading them ----

// The floor: one document of the same XML engine loading every file, as the
// reader does, on this thread.
double EngineLoadSeconds(const std::vector<std::wstring>& files) {
    rvx::xml::ComScope com;
    rvx::xml::DomDocument document;
    if (rvx::xml::CreateDocument(document) != rvx::xml::kS_OK) return 0;
    int loaded = 0;
    double seconds = RealSecondsOf([&] {
        for (const std::wstring& file : files) loaded += document.load(file) ? 1 : 0;
    });
    if (loaded != static_cast<int>(files.size())) std::printf("  the engine loaded %d of %zu\n", loaded, files.size());
    return seconds;
}

void MeasurePackageScan(const Options& options) {
    for (int count : options.brief ? std::vector<int>{20} : std::vector<int>{1000, 10000}) {
        PackageFolder packages;
        Session session(options, 1, packages.Path());
        if (!session.Ready()) {
            std::printf("package scan: no phone served\n");
            return;
        }
        packages.Fill(count);
        std::vector<double> ratios;
        for (int run = 0; run < options.runs; ++run) {
            hostobj::HostPhoneInformation info;
            hostobj::HostUpdateInformation update;
            hostobj::HostString error;
            int filled = 0;
            int result = 0;
            double module = RealSecondsOf([&] {
                result = session.Manufacturer().GetPhoneInfo(L"bench", L"USB 65", 1, &info, &filled, &update, &error);
            });
            if (result != 0 || filled != 1) std::printf("  GetPhoneInfo answered %d, offers %d\n", result, filled);
            // A scan that loaded nothing would be fast for nothing (the offer settings may pass the newest only).
            if (update.Versions().Size() == 0) std::printf("  no package offered\n");
            ratios.push_back(module / EngineLoadSeconds(packages.Files()));
        }
        PrintRatio("package scan, " + std::to_string(count) + " offered / the engine loading them", ratios, 1.2);
    }
}

// ---- memory after 10 000 mixed operations ----

void MixedOperation(IPelmManufacturer& m, int i) {
    switch (i % 3) {
        case 0: {
            rvx::bench::CopyingConnectionList list;
            m.GetConnections(L"bench", &list, nullptr);
            break;
        }
        case 1: {
            hostobj::HostModelList models;
            m.GetAllModels(L"bench", &models, nullptr);
            break;
        }
        default: {
            hostobj::HostPhoneInformation info;
            hostobj::HostString error;
            int filled = 0;
            m.GetPhoneInfo(L"bench", L"USB 65", 0, &info, &filled, nullptr, &error);
            break;
        }
    }
}

void MeasureMemory(const Options& options) {
    Session session(options, 1);
    if (!session.Ready()) {
        std::printf("memory: no phone served\n");
        return;
    }
    const int operations = options.brief ? 300 : 10000;
    std::vector<double> growth;
    for (int i = 0; i < operations / 10; ++i) MixedOperation(session.Manufacturer(), i);  // warm up
    for (int run = 0; run < options.runs; ++run) {
        std::size_t before = platform::ResidentBytes();
        for (int i = 0; i < operations; ++i) MixedOperation(session.Manufacturer(), i);
        std::size_t after = platform::ResidentBytes();
        growth.push_back((static_cast<double>(after) - static_cast<double>(before)) / 1024);
    }
    PrintValue("resident growth after " + std::to_string(operations) + " mixed operations", growth, "kB", "0");
}

// ---- an update with the module's debug log file on / off ----

constexpr wchar_t kUpdateFirmware[] = L"20.1.2_PROD";  // the lab package generator's newest for its first phone

// One firmware update of lab phone 1 in a fresh load of the module (the
// debug log file is opened at load), its whole call timed.
double UpdateSeconds(const Options& options, PackageFolder& packages, bool withLog) {
    Session session(options, 1, packages.Path(), false, withLog ? "debug_log_file = module.log\n" : "");
    if (!session.Ready()) {
        std::printf("  update: no phone served\n");
        return 0;
    }
    phone_lab::GeneratedFolder written;
    phone_lab::WritePackageFolder(packages.Path(), {{L"QH-101", platform::Utf8ToWide(phone_lab::Phone(1).Get("cpc"))}},
                                  written);
    hostobj::HostPhoneIdentifier id(ImeiOf(1));
    hostobj::HostString error;
    int result = 0;
    double seconds = RealSecondsOf([&] {
        result =
            session.Manufacturer().UpdatePhone(L"bench", L"USB 65", &id, 0, L"", 1, 0, kUpdateFirmware, L"", &error);
    });
    if (result != 0) std::printf("  UpdatePhone answered %d\n", result);
    return seconds;
}

// The log's cost: each run times an update with the log and one without,
// in turn, so both meet the same machine load.
void MeasureUpdateWithDebugLog(const Options& options) {
    PackageFolder packages;
    std::vector<double> ratios;
    for (int run = 0; run < options.runs; ++run) {
        double without = UpdateSeconds(options, packages, false);
        double with = UpdateSeconds(options, packages, true);
        if (without > 0) ratios.push_back(with / without);
    }
    PrintRatio("update with debug_log_file / without it", ratios, 1.01);
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--brief")
            options.brief = true;
        else if (arg == "--runs")
            options.runs = std::max(1, std::atoi(next().c_str()));
        else if (arg == "--idle-seconds")
            options.idleSeconds = std::max(1, std::atoi(next().c_str()));
        else if (arg == "--only")
            options.only = next();
    }
    if (options.brief) options.runs = 1;
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    Options options = ParseOptions(argc, argv);
    const std::pair<const char*, void (*)(const Options&)> figures[] = {
        {"timed", MeasureTimedOperations},
        {"connections", MeasureGetConnections},
        {"idle", MeasureIdle},
        {"memory", MeasureMemory},
        {"packages", MeasurePackageScan},
        {"models", MeasureGetAllModels},
        {"info", MeasureGetPhoneInfo},  // GetPhoneInfo without offers
        {"update-log", MeasureUpdateWithDebugLog},
    };
    for (const auto& [name, measure] : figures)
        if (options.only.empty() || options.only == name) measure(options);
    return 0;
}
