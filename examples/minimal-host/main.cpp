// A minimal host of rvx_service_module_00006: loads the module by its full path and its exports,
// registers for connection alerts, waits for the first phone and prints what GetPhoneInfo reads.
// Written against the module's public headers (include/rvx/) only.
//   minimal-host <full path of rvx_service_module_00006.dll (librvx_service_module_00006.so)>
#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rvx/exports.h"
#include "rvx/result_codes.h"

namespace {

// The module and its companions load from the module's own folder, wherever this program is:
// LOAD_WITH_ALTERED_SEARCH_PATH on Windows, the module's $ORIGIN run path on Linux.
#if defined(_WIN32)
void* OpenLibrary(const std::filesystem::path& file) {
    return LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
void CloseLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
void* FindExport(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
std::string LastLoadError() {
    DWORD code = GetLastError();
    char text[512] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                   nullptr);
    std::string message = text;
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
    return "error " + std::to_string(code) + ": " + message;  // 126: a companion beside the module was not found
}
#else
void* OpenLibrary(const std::filesystem::path& file) { return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL); }
void CloseLibrary(void* handle) { dlclose(handle); }
void* FindExport(void* handle, const char* name) { return dlsym(handle, name); }
std::string LastLoadError() {
    const char* text = dlerror();
    return text ? text : "unknown error";
}
#endif

// The loaded module; unloaded when this goes, after every object of the module was given back.
class ModuleLibrary {
public:
    explicit ModuleLibrary(const std::filesystem::path& file) : handle_(OpenLibrary(file)) {}
    ~ModuleLibrary() {
        if (handle_) CloseLibrary(handle_);
    }
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    // The export at `index` of kModuleExportNames (exports.h's order), as `Fn`; null when missing.
    template <typename Fn>
    Fn Export(int index) const {
        return reinterpret_cast<Fn>(FindExport(handle_, kModuleExportNames[index]));
    }

private:
    void* handle_;
};

// Positions in kModuleExportNames.
enum ExportIndex { kCreate, kCreateExt, kDelete, kDeleteExt, kSetConnectionAlert };

std::wstring Copy(const wchar_t* text) { return text ? text : L""; }

// What the module calls back during an operation. GetPhoneInfo reports no progress and asks nothing.
class HostCallback : public IHostCallback {
public:
    void Placeholder1() override {}
    int OnProgress(const wchar_t*, IProgress*) override { return 0; }
    int RequestUserAction(const wchar_t*, int, int, const wchar_t*, const wchar_t*, IStringList*, int, int* answer,
                          IString*) override {
        if (answer) *answer = 0;  // 5 would be yes
        return 0;
    }
};

// Connection alerts arrive on the module's listener thread: copy the slot and hand it over.
class ConnectionAlerts : public IConnectionAlert {
public:
    void OnConnectionChanged(const wchar_t*, IDeviceConnection* connection) override {
        if (!connection) return;
        try {  // nothing may be thrown back into the module's thread
            std::wstring id = Copy(connection->GetConnectionId());
            int state = connection->GetConnectionState();
            std::printf("alert: %ls %s  %ls\n", id.c_str(), state == 1 ? "connected" : "disconnected",
                        Copy(connection->GetConnectionName()).c_str());
            std::lock_guard<std::mutex> guard(lock_);
            if (state == 1 && connected_.empty()) connected_ = id;
            changed_.notify_all();
        } catch (...) {
        }
    }
    // The first slot a phone arrived on; empty when none did in time.
    std::wstring WaitForPhone(std::chrono::seconds bound) {
        std::unique_lock<std::mutex> guard(lock_);
        changed_.wait_for(guard, bound, [this] { return !connected_.empty(); });
        return connected_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::wstring connected_;
};

// The value objects GetPhoneInfo fills. Function support and backup options are not read here:
// their getters answer null, and the module then leaves them out.
class Text : public IString {
public:
    const wchar_t* GetText() override { return text_.c_str(); }
    void SetText(const wchar_t* text) override { text_ = Copy(text); }

private:
    std::wstring text_;
};
class PhoneIdentifier : public IPhoneIdentifier {
public:
    const wchar_t* GetId1() override { return id_[0].c_str(); }
    const wchar_t* GetId2() override { return id_[1].c_str(); }
    const wchar_t* GetId3() override { return id_[2].c_str(); }
    void SetId1(const wchar_t* text) override { id_[0] = Copy(text); }
    void SetId2(const wchar_t* text) override { id_[1] = Copy(text); }
    void SetId3(const wchar_t* text) override { id_[2] = Copy(text); }

private:
    std::wstring id_[3];
};
class FirmwareVersion : public IFirmwareVersion {
public:
    const wchar_t* GetId() override { return id_.c_str(); }
    const wchar_t* GetName() override { return name_.c_str(); }
    const wchar_t* GetVariant() override { return variant_.c_str(); }
    const wchar_t* GetDescription() override { return description_.c_str(); }
    void SetId(const wchar_t* text) override { id_ = Copy(text); }
    void SetName(const wchar_t* text) override { name_ = Copy(text); }
    void SetVariant(const wchar_t* text) override { variant_ = Copy(text); }
    void SetDescription(const wchar_t* text) override { description_ = Copy(text); }

private:
    std::wstring id_, name_, variant_, description_;
};
class Binary : public IBinary {
public:
    const char* GetData() override { return bytes_.data(); }
    unsigned int GetSize() override { return static_cast<unsigned int>(bytes_.size()); }
    void SetData(const char* data, unsigned int size) override { bytes_.assign(data, data + (data ? size : 0)); }

private:
    std::vector<char> bytes_;
};
class PhoneInformation : public IPhoneInformation {
public:
    IPhoneIdentifier* GetPhoneIdentifier() override { return &identifier_; }
    IPhoneIdentifier* GetPhoneIdentifierAgain() override { return &identifier_; }
    IFirmwareVersion* GetFirmwareVersion() override { return &firmware_; }
    IFirmwareVersion* GetFirmwareVersionAgain() override { return &firmware_; }
    void SetHardwareId(const wchar_t* text) override { hardwareId_ = Copy(text); }
    const wchar_t* GetHardwareId() override { return hardwareId_.c_str(); }
    void SetPhoneModel(const wchar_t* text) override { model_ = Copy(text); }
    const wchar_t* GetPhoneModel() override { return model_.c_str(); }
    void SetImei(const wchar_t* text) override { imei_ = Copy(text); }
    const wchar_t* GetImei() override { return imei_.c_str(); }
    IPartialBackupOptionList* GetBackupOptions() override { return nullptr; }
    IPartialBackupOptionList* GetBackupOptionsAgain() override { return nullptr; }
    IFunctionSupport* GetFunctionSupport() override { return nullptr; }
    IFunctionSupport* GetFunctionSupportAgain() override { return nullptr; }
    IBinary* SetImage(const char* data, unsigned int size) override {
        image_.SetData(data, size);
        return &image_;
    }
    IBinary* GetImage() override { return &image_; }

private:
    PhoneIdentifier identifier_;
    FirmwareVersion firmware_;
    Binary image_;
    std::wstring hardwareId_, model_, imei_;
};

// What the result codes GetPhoneInfo answers mean (include/rvx/result_codes.h has them all).
const char* Meaning(int result) {
    switch (result) {
        case rvx::kResultMissingArgument: return "a missing argument, or something failed inside";
        case rvx::kResultNotIdentified: return "the phone did not give its type designator";
        case rvx::kResultNoProduct: return "no phone there, or a model the module does not serve";
        default: return "see include/rvx/result_codes.h";
    }
}

constexpr std::chrono::seconds kPhoneWait{60};  // the listener looks 10 s after it starts, then every second

}  // namespace

#if defined(_WIN32)
int wmain(int argc, wchar_t* argv[]) {
#else
int main(int argc, char* argv[]) {
#endif
    std::setlocale(LC_ALL, "");
    if (argc != 2) {
        std::fprintf(stderr, "usage: minimal-host <full path of the module>\n");
        return 2;
    }
    // Declared before the module: the sink and the callback must outlive it.
    ConnectionAlerts alerts;
    HostCallback host;
    const std::filesystem::path file = std::filesystem::absolute(argv[1]);
    ModuleLibrary module(file);
    if (!module.Loaded()) {
        std::string reason = LastLoadError();  // before anything else can change the last error
        std::fprintf(stderr, "cannot load %ls: %s\n", file.wstring().c_str(), reason.c_str());
        return 1;
    }
    auto create = module.Export<CreateManufacturerInterfaceFn>(kCreate);
    auto destroy = module.Export<DeleteManufacturerInterfaceFn>(kDelete);
    auto setAlert = module.Export<SetConnectionAlertInterfaceFn>(kSetConnectionAlert);
    if (!create || !destroy || !setAlert) {
        std::fprintf(stderr, "the module lacks one of its exports\n");
        return 1;
    }
    // Given back through its delete export before the module is unloaded.
    auto giveBack = [destroy](IPelmManufacturer* object) { destroy(object); };
    std::unique_ptr<IPelmManufacturer, decltype(giveBack)> manufacturer(create(&host), giveBack);
    if (!manufacturer) {
        std::fprintf(stderr, "CreateManufacturerInterface gave no object\n");
        return 1;
    }

    // Operations need no Initialize; a host calls it to have the report texts in its user's language.
    setAlert(&alerts);  // starts the module's connection listener
    std::printf("waiting for a phone (up to %d s)\n", static_cast<int>(kPhoneWait.count()));
    std::fflush(stdout);
    std::wstring connection = alerts.WaitForPhone(kPhoneWait);
    if (connection.empty()) {
        std::fprintf(stderr, "no phone arrived\n");
        return 1;
    }

    PhoneInformation info;
    Text error;
    int updateInfoFilled = 0;
    int result =
        manufacturer->GetPhoneInfo(L"minimal-host", connection.c_str(), 0, &info, &updateInfoFilled, nullptr, &error);
    if (result != rvx::kResultSuccess) {
        std::fprintf(stderr, "GetPhoneInfo on %ls answered %d (%s); error text \"%ls\", model \"%ls\"\n",
                     connection.c_str(), result, Meaning(result), error.GetText(), info.GetPhoneModel());
        return 1;
    }
    std::printf("phone on %ls\n", connection.c_str());
    std::printf("  model:             %ls\n", info.GetPhoneModel());
    std::printf("  IMEI:              %ls\n", info.GetImei());
    std::printf("  hardware id:       %ls\n", info.GetHardwareId());
    std::printf("  software version:  %ls\n", info.GetFirmwareVersion()->GetName());
    std::printf("  product code:      %ls\n", info.GetFirmwareVersion()->GetVariant());
    std::printf("  picture:           %u bytes\n", info.GetImage()->GetSize());
    if (error.GetText()[0]) std::printf("  (a read failed: %ls)\n", error.GetText());
    return 0;
}
