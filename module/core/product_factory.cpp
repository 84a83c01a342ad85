/*
 * Turns a connection id into a product object and fills the host's model list, both from one fixed
 * table of model names and picture files. To make a product, the phone's model name is read under
 * one adapter lease and matched against the table; a second lease is then taken and handed to the
 * product with a bundle of module services. The service pointers are copied at that moment, so a
 * later Use... call does not reach products already made. The members have no lock here, so the
 * wiring has to be done before products are requested.
 */
#include "module/core/product_factory.h"

#include <new>

#include "companions/data_adapter.h"
#include "connections/connection_registry.h"
#include "platform/guarded.h"
#include "platform/platform.h"
#include "product/sample_product.h"
#include "product_ext/sample_product_ext.h"
#include "rvx/result_codes.h"

namespace rvx {
namespace {

constexpr wchar_t kConnectionDevice[] = L"LC-201";
// ReadModelName tests only for nonzero, so this value joins the adapter's own error results on one
// failure path.
constexpr int kCompanionCallFailed = -1;

struct ModelPicture {
    const wchar_t* modelName;
    const wchar_t* fileName;
};

// Row order matters: the leading rows are the supported models, while picture lookup searches the
// whole table. Names are compared exactly, so they must match the phone's text character for
// character.
constexpr ModelPicture kModelPictures[] = {
    {L"Orvel M10(QH-101)", L"QH-101.png"},
    {L"Orvel M10i(QH-102)", L"QH-102.png"},
    {L"C21-1(QH-103)", L"QH-103.png"},
    {L"X21-0(QH-104)", L"QH-104.png"},
    {L"SamplePhoneModel1 (PH-1)", L"terminal_1.jpg"},
    {L"SamplePhoneModel2 (PH-2)", L"terminal_2.jpg"},
};
// Raise this when adding a supported model, and put its row before the sample ones. With 4, rows 0
// to 3 are served; a new row at index 4 would have a picture but get no product.
constexpr std::size_t kSupportedModelCount = 4;  // the first rows; the sample models have no product

std::vector<std::wstring> SupportedModelNames() {
    std::vector<std::wstring> names;
    for (std::size_t i = 0; i < kSupportedModelCount; ++i) names.emplace_back(kModelPictures[i].modelName);
    return names;
}

const wchar_t* PictureFileOf(const std::wstring& modelName) {
    for (const ModelPicture& row : kModelPictures)
        if (modelName == row.modelName) return row.fileName;
    return nullptr;
}

void Debug(const wchar_t* line) { platform::DebugLine(line); }

}  // namespace

// Keeps a reference to the registry, which must outlive the factory; ModuleRuntime therefore
// resets the factory before the connections.
ProductFactory::ProductFactory(ConnectionRegistry& connections, std::wstring moduleFolder)
    : connections_(connections), moduleFolder_(std::move(moduleFolder)), supportedModels_(SupportedModelNames()) {}

// Returns an empty name for no adapters, an unknown connection and a failed read alike; only the
// debug lines tell the last two apart.
std::wstring ProductFactory::ReadModelName(const std::wstring& connectionId) const {
    Debug(L"[ServiceModule00006]GetModelName Start!");
    if (!connections_.HasAdapters()) return {};
    // The lease keeps the adapter alive without the registry lock, so a slow
    // phone holds up no other phone.
    AdapterLease lease = connections_.AcquireAdapter(platform::WideToAnsi(connectionId));
    if (!lease) {
        Debug(L"[ServiceModule00006]Unknown Port ID!");
        return {};
    }
    // Zero-filled, and the same size bounds both the adapter's write and the conversion below.
    char name[kModelNameBufferSize] = {};
    int result = Guarded(kCompanionCallFailed, [&] {
        return lease.Call([&](DataAdapter& adapter) { return adapter.GetModelName(name, kModelNameBufferSize); });
    });
    if (result != 0) {
        Debug(L"[ServiceModule00006]Get Model Name Fail");
        // The phone may have been replugged within one listener cycle, its
        // link lost: the listener checks it and, if dead, lets the phone go
        // so that it arrives afresh.
        connections_.MarkLinkSuspect(platform::WideToAnsi(connectionId), lease.adapter.get());
        return {};
    }
    return platform::AnsiBufferToWide(name, kModelNameBufferSize);
}

// An empty name matches no row, so a failed read ends up as unsupported.
bool ProductFactory::IsSupported(const std::wstring& modelName) const {
    for (const std::wstring& supported : supportedModels_)
        if (modelName == supported) return true;
    return false;
}

// HasAdapters is asked again after the read, because the answer may have changed while the phone
// was being queried.
bool ProductFactory::ReadSupportedModel(const std::wstring& connectionId) const {
    std::wstring name = ReadModelName(connectionId);
    return connections_.HasAdapters() && IsSupported(name);
}

AdapterLease ProductFactory::LeaseSupportedPhone(const std::wstring& connectionId) const {
    if (!ReadSupportedModel(connectionId)) return {};
    // The phone may have left since its model was read: then there is no
    // entry to serve it through.
    return connections_.AcquireAdapter(platform::WideToAnsi(connectionId));
}

// Null covers an unsupported model, a phone that has left and a failed allocation; the caller
// cannot tell them apart. Exceptions other than bad_alloc pass through.
std::unique_ptr<CProduct> ProductFactory::MakeProduct(const std::wstring& connectionId, const ConfigFile* localeTable,
                                                      CSessionParameters* session,
                                                      const std::wstring& workingFolder) const {
    AdapterLease lease = LeaseSupportedPhone(connectionId);
    if (!lease) return nullptr;
    try {
        return std::make_unique<CSampleProduct>(connectionId, localeTable, workingFolder, session, std::move(lease),
                                                Services());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

ProductServices ProductFactory::Services() const {
    ProductServices services;
    services.connections = &connections_;
    services.offerSettings = offerSettings_;
    services.flashCalls = flashCalls_;
    services.debugConsole = debugConsole_;
    services.flashPorts = flashPorts_;
    services.flashWaitSeconds = flashWaitSeconds_;
    // Points into this factory, as the callback below does through its captured this, so the
    // factory must outlive whatever uses the bundle.
    services.servedModels = &supportedModels_;
    services.readModelImage = [this](const std::wstring& modelName, std::vector<char>& picture) {
        return ReadModelImage(modelName, picture);
    };
    return services;
}

std::unique_ptr<CProductExt> ProductFactory::MakeProductExt(const std::wstring& connectionId,
                                                            CSessionParameters* session,
                                                            const std::wstring& workingFolder) const {
    AdapterLease lease = LeaseSupportedPhone(connectionId);
    if (!lease) return nullptr;
    try {
        return std::make_unique<CSampleProductExt>(connectionId, workingFolder, session, std::move(lease), Services());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// A missing picture does not fail the entry: the model is still listed, with a null image of size
// 0.
bool ProductFactory::AddModelEntry(IModelList& models, const std::wstring& name) const {
    Debug(L"[ServiceModule00006]Module name is:");
    platform::DebugLine(name);
    IModelEntry* entry = models.AddModel();
    if (entry == nullptr) return false;
    // The device list and the function support are optional: a null one is skipped and the entry
    // still counts.
    if (IStringList* devices = entry->GetConnectionDevices()) devices->Add(kConnectionDevice);
    if (IFunctionSupport* support = entry->GetFunctionSupport()) {
        support->SetSupportFlag2(1);
        support->SetSupportFlag3(1);
        support->SetSupportFlag4(1);
        support->SetSupportFlag5(1);
        support->SetSupportFlag6(1);
    }
    entry->SetModelName(name.c_str());
    std::vector<char> picture;
    if (ReadModelImage(name, picture))
        entry->SetModelImage(picture.data(), static_cast<int>(picture.size()));
    else
        entry->SetModelImage(nullptr, 0);
    return true;
}

// A refused entry ends the listing with the same code as a null list, but leaves errorText
// untouched. If the third AddModel returns null, the first two entries stay in the list.
int ProductFactory::ListModels(IModelList* models, IString* errorText) const {
    if (models == nullptr) {
        if (errorText) errorText->SetText(L"Get all models failed");
        return kResultMissingArgument;
    }
    for (const std::wstring& name : supportedModels_) {
        if (!AddModelEntry(*models, name)) return kResultMissingArgument;
    }
    return kResultSuccess;
}

// On false the picture is always empty: it is cleared first and again after a failed read, and a
// zero-byte file also counts as no picture.
bool ProductFactory::ReadModelImage(const std::wstring& modelName, std::vector<char>& picture) const {
    picture.clear();
    const wchar_t* fileName = PictureFileOf(modelName);
    if (fileName == nullptr || moduleFolder_.empty()) return false;
    // Folder and file name are joined without a separator, so moduleFolder_ must already end in
    // one.
    if (!platform::ReadWholeFile(moduleFolder_ + fileName, picture)) picture.clear();
    return !picture.empty();
}

}  // namespace rvx
