#pragma once
// Decides which phones the module serves: reads the model name of the phone
// on a connection and makes a fresh product for a supported model. Also the
// model catalogue the host lists, with the pictures beside the module.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "connections/open_adapter.h"
#include "product/product_services.h"
#include "rvx/host.h"

namespace rvx {

class CProduct;
class CProductExt;
class CSessionParameters;
class ConfigFile;
class ConnectionRegistry;
class SettingsFileQueue;

class ProductFactory {
public:
    ProductFactory(ConnectionRegistry& connections, std::wstring moduleFolder);

    // The model name of the phone on the connection, or empty.
    std::wstring ReadModelName(const std::wstring& connectionId) const;
    // Null when the connection has no phone of a supported model.
    std::unique_ptr<CProduct> MakeProduct(const std::wstring& connectionId, const ConfigFile* localeTable,
                                          CSessionParameters* session, const std::wstring& workingFolder) const;
    std::unique_ptr<CProductExt> MakeProductExt(const std::wstring& connectionId, CSessionParameters* session,
                                                const std::wstring& workingFolder) const;

    int ListModels(IModelList* models, IString* errorText) const;
    // True when `picture` holds the model's picture (at least one byte).
    bool ReadModelImage(const std::wstring& modelName, std::vector<char>& picture) const;

    const std::vector<std::wstring>& SupportedModels() const { return supportedModels_; }
    // Where products read the two firmware offer settings (the settings
    // queue, made after the factory); unset until given.
    void UseOfferSettings(const SettingsFileQueue* settings) { offerSettings_ = settings; }
    // The flashing library, the shared debug console and the flashing wait
    // bound that phone updates use; without calls no update restarts a phone.
    // The module-wide claim on flash ports the phone updates share.
    void UseFlashPortClaims(FlashPortClaims* claims) { flashPorts_ = claims; }
    void UseFlashing(FlashCalls* calls, SharedDebugConsole* debugConsole, std::uint32_t waitSeconds) {
        flashCalls_ = calls;
        debugConsole_ = debugConsole;
        flashWaitSeconds_ = waitSeconds;
    }

private:
    bool IsSupported(const std::wstring& modelName) const;
    // Whether the connection's phone is of a supported model.
    bool ReadSupportedModel(const std::wstring& connectionId) const;
    // The adapter of the connection's phone when it is of a supported model
    // and still there; empty otherwise.
    AdapterLease LeaseSupportedPhone(const std::wstring& connectionId) const;
    // False when the list refused a new entry.
    bool AddModelEntry(IModelList& models, const std::wstring& name) const;
    // What a product needs of the module around it.
    ProductServices Services() const;

    ConnectionRegistry& connections_;
    std::wstring moduleFolder_;
    const std::vector<std::wstring> supportedModels_;
    const SettingsFileQueue* offerSettings_ = nullptr;
    FlashCalls* flashCalls_ = nullptr;
    SharedDebugConsole* debugConsole_ = nullptr;
    FlashPortClaims* flashPorts_ = nullptr;
    std::uint32_t flashWaitSeconds_ = 0;
};

}  // namespace rvx
