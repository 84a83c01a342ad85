#pragma once
// The module-wide claim on flash ports. A phone in flashing mode is known
// only by its port's device name, which two phones of one make may share; so
// the running updates hold the ports they open, and an update whose name
// another update's restarting phone also carries waits until that one holds
// its port. At any moment at most one phone of a name restarts unclaimed,
// and no update ever opens a port that another one holds.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace rvx {

class FlashPortClaims {
public:
    class Turn;
    enum class Pick {
        Claimed,     // the one free port is now the update's
        NoFreePort,  // every port of the name is another update's
        Ambiguous,   // more than one free port: which one is ours cannot be told
    };

    FlashPortClaims() = default;
    FlashPortClaims(const FlashPortClaims&) = delete;
    FlashPortClaims& operator=(const FlashPortClaims&) = delete;

    // Enters an update whose phone's flash port carries `deviceName`, once no
    // other entered update of that name is still without its port; an empty
    // turn when `moduleMs` pass first.
    Turn Enter(const std::wstring& deviceName, std::uint32_t moduleMs);
    // Updates entered and not yet left (tests).
    std::size_t Running() const;

private:
    using Ticket = std::uint64_t;
    struct Update {
        std::wstring deviceName;
        std::wstring port;  // the open text of the port it claimed; empty for none
        bool opened = false;
    };

    bool SomeoneRestartsUnclaimed(const std::wstring& deviceName) const;
    bool HeldByAnother(Ticket ticket, const std::wstring& port) const;
    Pick Claim(Ticket ticket, const std::vector<std::wstring>& ports, std::wstring& chosen);
    void MarkOpened(Ticket ticket);
    void Unclaim(Ticket ticket);
    void Leave(Ticket ticket);

    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::map<Ticket, Update> updates_;
    Ticket nextTicket_ = 1;
};

// One update's place among the running ones, from before its phone restarts
// until the update ends (its port stays claimed until then, also after the
// device is closed, while the phone may still be listed). Move-only.
class FlashPortClaims::Turn {
public:
    Turn() = default;
    ~Turn();
    Turn(Turn&& other) noexcept;
    Turn& operator=(Turn&& other) noexcept;
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

    bool Held() const { return claims_ != nullptr; }
    // Among `ports` (the open texts of the listed ports that carry the
    // update's device name), claims the only one no other update holds.
    Pick ClaimPort(const std::vector<std::wstring>& ports, std::wstring& chosen);
    // The claimed port is open: updates of the same name may restart theirs.
    void Opened();
    // The claimed port did not open: it is free again.
    void Unclaim();
    // Leaves early; idempotent.
    void Leave();

private:
    friend class FlashPortClaims;
    Turn(FlashPortClaims* claims, Ticket ticket) : claims_(claims), ticket_(ticket) {}

    FlashPortClaims* claims_ = nullptr;
    Ticket ticket_ = 0;
};

}  // namespace rvx
