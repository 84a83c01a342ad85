#pragma once
// What a product needs of the module around it, handed down by the factory
// (the product sits below the module and includes nothing of it).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rvx {

class ConnectionRegistry;
class FlashCalls;
class FlashPortClaims;
class SettingsFileQueue;
class SharedDebugConsole;

struct ProductServices {
    ConnectionRegistry* connections = nullptr;
    // Holds the two firmware offer settings; null counts as both unset.
    const SettingsFileQueue* offerSettings = nullptr;
    // The model names the factory serves, in catalogue order.
    const std::vector<std::wstring>* servedModels = nullptr;
    // The factory's model picture lookup: true when `picture` holds bytes.
    std::function<bool(const std::wstring& modelName, std::vector<char>& picture)> readModelImage;
    // The flashing library and the module-wide debug console of the phone
    // update; without the calls no phone is restarted for flashing.
    FlashCalls* flashCalls = nullptr;
    SharedDebugConsole* debugConsole = nullptr;
    // The module-wide claim on flash ports; without it an update opens a
    // port only when no other port carries its phone's name.
    FlashPortClaims* flashPorts = nullptr;
    // How long a phone update waits for flashing to end (module time).
    std::uint32_t flashWaitSeconds = 600;
};

}  // namespace rvx
