// The one file that calls the companion libraries' exported functions.
#include "connections/system_companions.h"

namespace rvx {
namespace {

class ImportedCompanions final : public CompanionCalls {
public:
    int CreateDataAdapter(DataAdapter** adapter, int port) override { return ::CreateDataAdapter(adapter, port); }
    int ReleaseDataAdapter(DataAdapter** adapter) override { return ::ReleaseDataAdapter(adapter); }
    PhoneDetect* CreatePhoneDetect() override { return ::CreatePhoneDetect(); }
    void ReleasePhoneDetect(PhoneDetect* detect) override { ::ReleasePhoneDetect(detect); }
    int GetMapingList(DeviceInfoSink* list) override { return ::GetMapingList(list); }
};

}  // namespace

CompanionCalls& SystemCompanions() {
    static ImportedCompanions companions;  // stateless; nothing to tear down
    return companions;
}

}  // namespace rvx
