#pragma once
// Phone operations through the main interface with lab phones: a phone
// arrives, then the test calls the manufacturer as the host does.
#include <string>
#include <vector>

#include "module/core/manufacturer.h"
#include "tests/behaviour/lab_fixture.h"

namespace rvx::behaviour {

class ProductTest : public LabTest {
protected:
    void SetUp() override {
        LabTest::SetUp();
        StartListening();
        object_ = static_cast<CPelmManufacturer*>(CreateManufacturerInterface(&host));
    }
    void TearDown() override {
        if (object_) DeleteManufacturerInterface(object_);
        LabTest::TearDown();
    }

    CPelmManufacturer& Manufacturer() { return *object_; }
    // Attaches lab phone `number` and gives its connection id once it is served.
    std::wstring Connect(int number, const std::string& model = "Orvel M10(QH-101)");
    // What the host's identifier holds for lab phone `number`: its IMEI.
    static std::wstring ImeiOf(int number);
    // The debug lines from the first one equal to `first` on.
    static std::vector<std::wstring> LinesFrom(const platform::DebugCapture& debug, const std::wstring& first);

private:
    CPelmManufacturer* object_ = nullptr;
};

}  // namespace rvx::behaviour
