// A host thread already in the multithreaded apartment: the operation's COM
// scope fails to join and must leave the host's COM as it was.
#include <objbase.h>

#include <gtest/gtest.h>

#include <thread>

#include "formats/xml/dom.h"

namespace rvx::xml {
namespace {

TEST(ComScopeWin32, MultithreadedHostThreadKeepsItsApartment) {
    std::thread host([] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        {
            ComScope scope;
            EXPECT_EQ(scope.result(), kRPC_E_CHANGED_MODE);
            EXPECT_FALSE(scope.initialized());
            DomDocument document;
            EXPECT_EQ(CreateDocument(document), kS_OK);  // the DOM serves the apartment the thread is in
        }
        // Still initialised once: joining again answers S_FALSE, not S_OK.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
        CoUninitialize();
        CoUninitialize();
    });
    host.join();
}

TEST(ComScopeWin32, ScopeUninitialisesWhatItInitialised) {
    std::thread worker([] {
        {
            ComScope scope;
            EXPECT_EQ(scope.result(), kS_OK);
        }
        // Uninitialised again: a fresh single-threaded join answers S_OK.
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        CoUninitialize();
    });
    worker.join();
}

}  // namespace
}  // namespace rvx::xml
