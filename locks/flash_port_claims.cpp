/*
 * Keeps the running updates in one map keyed by ticket, under one mutex; a Turn owns one entry and
 * forwards its calls with that ticket. Enter waits until no entry of the same name is unopened and
 * then adds one, ClaimPort records a port in it, and leaving erases it. Opening and leaving are
 * the two changes that can end a wait, so both signal the condition variable.
 */
#include "locks/flash_port_claims.h"

#include <utility>

#include "platform/platform.h"

namespace rvx {

FlashPortClaims::Turn FlashPortClaims::Enter(const std::wstring& deviceName, std::uint32_t moduleMs) {
    std::unique_lock<std::mutex> guard(lock_);
    if (!platform::WaitUntil(changed_, guard, moduleMs, [&] { return !SomeoneRestartsUnclaimed(deviceName); })) {
        return Turn();
    }
    const Ticket ticket = nextTicket_++;
    // The entry starts unopened, so of two waiters woken for the same name the first one in makes
    // the other wait again.
    updates_[ticket] = Update{deviceName, std::wstring(), false};
    return Turn(this, ticket);
}

std::size_t FlashPortClaims::Running() const {
    std::lock_guard<std::mutex> guard(lock_);
    return updates_.size();
}

bool FlashPortClaims::SomeoneRestartsUnclaimed(const std::wstring& deviceName) const {
    for (const auto& [ticket, update] : updates_) {
        if (update.deviceName == deviceName && !update.opened) return true;
    }
    return false;
}

bool FlashPortClaims::HeldByAnother(Ticket ticket, const std::wstring& port) const {
    for (const auto& [other, update] : updates_) {
        // The update's own port does not count, so after a claim it can pick the same port again.
        if (other != ticket && update.port == port) return true;
    }
    return false;
}

FlashPortClaims::Pick FlashPortClaims::Claim(Ticket ticket, const std::vector<std::wstring>& ports,
                                             std::wstring& chosen) {
    std::lock_guard<std::mutex> guard(lock_);
    auto own = updates_.find(ticket);
    if (own == updates_.end()) return Pick::NoFreePort;
    std::vector<const std::wstring*> free;
    // With COM5 and COM7 listed and COM5 held by another update, only COM7 is free and is claimed;
    // with neither held, two are free and the answer is Ambiguous. chosen is written only on
    // Claimed.
    for (const std::wstring& port : ports) {
        if (!HeldByAnother(ticket, port)) free.push_back(&port);
    }
    if (free.empty()) return Pick::NoFreePort;
    if (free.size() > 1) return Pick::Ambiguous;
    own->second.port = *free.front();
    chosen = *free.front();
    return Pick::Claimed;
}

void FlashPortClaims::MarkOpened(Ticket ticket) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto own = updates_.find(ticket);
        if (own != updates_.end()) own->second.opened = true;
    }
    changed_.notify_all();
}

// Wakes nobody: waiters look only at the opened flag, which stays as it is.
void FlashPortClaims::Unclaim(Ticket ticket) {
    std::lock_guard<std::mutex> guard(lock_);
    auto own = updates_.find(ticket);
    if (own != updates_.end()) own->second.port.clear();
}

void FlashPortClaims::Leave(Ticket ticket) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        updates_.erase(ticket);
    }
    changed_.notify_all();
}

// ---- the turn ---------------------------------------------------------------------

FlashPortClaims::Turn::~Turn() { Leave(); }

FlashPortClaims::Turn::Turn(Turn&& other) noexcept
    : claims_(std::exchange(other.claims_, nullptr)), ticket_(other.ticket_) {}

FlashPortClaims::Turn& FlashPortClaims::Turn::operator=(Turn&& other) noexcept {
    if (this != &other) {
        // The entry held so far is erased first; left in the map unopened, it would keep blocking
        // its device name.
        Leave();
        claims_ = std::exchange(other.claims_, nullptr);
        ticket_ = other.ticket_;
    }
    return *this;
}

FlashPortClaims::Pick FlashPortClaims::Turn::ClaimPort(const std::vector<std::wstring>& ports, std::wstring& chosen) {
    return claims_ ? claims_->Claim(ticket_, ports, chosen) : Pick::NoFreePort;
}

void FlashPortClaims::Turn::Opened() {
    if (claims_) claims_->MarkOpened(ticket_);
}

void FlashPortClaims::Turn::Unclaim() {
    if (claims_) claims_->Unclaim(ticket_);
}

void FlashPortClaims::Turn::Leave() {
    if (FlashPortClaims* claims = std::exchange(claims_, nullptr)) claims->Leave(ticket_);
}

}  // namespace rvx
