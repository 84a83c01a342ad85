#pragma once
// Phone operations through the extended interface with lab phones: a phone
// arrives, then the test calls the extended manufacturer as the host does.
#include <string>

#include "module/core/manufacturer_ext.h"
#include "tests/behaviour/lab_fixture.h"

namespace rvx::behaviour {

class ProductExtTest : public LabTest {
protected:
    void SetUp() override {
        LabTest::SetUp();
        StartListening();
        object_ = static_cast<CPelmManufacturerExt*>(CreateManufacturerInterfaceExt(&host));
    }
    void TearDown() override {
        if (object_) DeleteManufacturerInterfaceExt(object_);
        LabTest::TearDown();
    }

    CPelmManufacturerExt& Ext() { return *object_; }
    // Attaches lab phone `number` and gives its connection id once it is served.
    std::wstring Connect(int number, const std::string& model = "Orvel M10(QH-101)") {
        return Arrive(number, model).id;
    }

private:
    CPelmManufacturerExt* object_ = nullptr;
};

}  // namespace rvx::behaviour
