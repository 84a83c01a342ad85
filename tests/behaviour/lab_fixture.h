#pragma once
// Behaviour through the exports with the phone lab behind the companion
// libraries, on a sped-up clock shared by the module and the lab.
#include <functional>
#include <string>

#include "phone_lab/shared_clock.hpp"
#include "tests/module/module_fixture.h"

namespace rvx::behaviour {

// Module time per real time in these tests.
constexpr double kFastClock = 100;
// Bound for anything the listener should have done by then (module ms).
constexpr std::uint32_t kListenerBound = 120000;
// Module time per real time while a new listener's initial wait passes:
// nothing but that wait runs then, so it may pass far faster than a case.
constexpr double kInitialWaitClock = 1000;

class LabTest : public moduletest::ModuleTest {
protected:
    void SetUp() override {
        phone_lab::Reset();
        phone_lab::SetSharedClockFactor(kFastClock);
    }
    void TearDown() override {
        moduletest::ModuleTest::TearDown();  // stops the listener first
        phone_lab::SetSharedClockFactor(1);
    }

    // Starts the listener with the test's recorder and lets its initial wait
    // pass on kInitialWaitClock; the phones a case attaches afterwards are
    // looked for on kFastClock, as before.
    void StartListening();
    // Attaches a new phone of `model` and waits for its alert and its record.
    testhost::Alert Arrive(int number, const std::string& model = "Orvel M10(QH-101)");
    testhost::Alert WaitForAlert(std::size_t count);
    void WaitUntilRecorded(const std::wstring& connectionId);
    // Polls `done` until it holds or kListenerBound module ms have passed.
    static bool WaitUntil(const std::function<bool()>& done);

    testhost::AlertRecorder alerts;
};

}  // namespace rvx::behaviour
