// The module-wide claim on flash ports: an update's turn, and which port of
// its device name it may open.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "locks/flash_port_claims.h"

namespace rvx {
namespace {

using Pick = FlashPortClaims::Pick;

// Ten minutes, far longer than the test should take: the waiting turn has to be let in by the
// other's progress and not by its time running out.
constexpr std::uint32_t kLongMs = 600000;

TEST(FlashPortClaims, AnUpdateWaitsWhileAPhoneOfItsNameRestartsUnclaimed) {
    FlashPortClaims claims;
    FlashPortClaims::Turn first = claims.Enter(L"d", 0);
    ASSERT_TRUE(first.Held());
    // A zero bound turns Enter into a plain attempt. The turn it returns is a temporary, so one
    // that was held is given up at the end of the statement.
    EXPECT_FALSE(claims.Enter(L"d", 0).Held()) << "the first has not opened its port";
    EXPECT_TRUE(claims.Enter(L"e", 0).Held()) << "another name tells the phones apart";

    std::atomic<bool> entered{false};
    std::thread later([&] {
        FlashPortClaims::Turn turn = claims.Enter(L"d", kLongMs);
        entered = turn.Held();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered.load());
    std::wstring port;
    ASSERT_EQ(first.ClaimPort({L"p1"}, port), Pick::Claimed);
    EXPECT_FALSE(claims.Enter(L"d", 0).Held()) << "claimed, not yet open";
    // Opening is what lets the next update in, since the phone can then be told apart by its held
    // port.
    first.Opened();
    later.join();
    EXPECT_TRUE(entered.load());
    // The later turn was local to its thread and left when it went out of scope, so only the first
    // is counted.
    EXPECT_EQ(claims.Running(), 1u) << "the later turn was left with its thread";
}

TEST(FlashPortClaims, AnUpdateThatEndsUnopenedLetsTheNextOneIn) {
    FlashPortClaims claims;
    FlashPortClaims::Turn first = claims.Enter(L"d", 0);
    // Leaving without ever claiming a port must free the name as well, or later updates of that
    // name would wait for nothing.
    first.Leave();
    EXPECT_EQ(claims.Running(), 0u);
    EXPECT_TRUE(claims.Enter(L"d", 0).Held());
}

TEST(FlashPortClaims, APortAnotherUpdateHoldsIsNeverPicked) {
    FlashPortClaims claims;
    FlashPortClaims::Turn first = claims.Enter(L"d", 0);
    std::wstring port;
    ASSERT_EQ(first.ClaimPort({L"p1"}, port), Pick::Claimed);
    first.Opened();
    FlashPortClaims::Turn second = claims.Enter(L"d", 0);
    // Ports held by others are set aside before counting: {p1, p2} leaves p2 alone and is claimed,
    // while {p1, p2, p3} leaves two and is ambiguous. Unless a port is claimed, the output text
    // stays empty.
    const struct {
        std::vector<std::wstring> ports;
        Pick pick;
        const wchar_t* chosen;
    } cases[] = {
        {{L"p1"}, Pick::NoFreePort, L""},
        {{L"p1", L"p2"}, Pick::Claimed, L"p2"},
        {{L"p2", L"p3"}, Pick::Ambiguous, L""},
        {{L"p1", L"p2", L"p3"}, Pick::Ambiguous, L""},
    };
    for (const auto& c : cases) {
        std::wstring chosen;
        EXPECT_EQ(second.ClaimPort(c.ports, chosen), c.pick) << c.ports.size();
        EXPECT_EQ(chosen, c.chosen);
        // Gives back the p2 claimed in the second row, so that every row starts with the first
        // turn's p1 as the sole held port.
        second.Unclaim();
    }
    // A port the first gave back is free again.
    first.Unclaim();
    EXPECT_EQ(second.ClaimPort({L"p1"}, port), Pick::Claimed);
    EXPECT_EQ(first.ClaimPort({L"p1"}, port), Pick::NoFreePort);
    second.Leave();
    EXPECT_EQ(first.ClaimPort({L"p1"}, port), Pick::Claimed);
}

}  // namespace
}  // namespace rvx
