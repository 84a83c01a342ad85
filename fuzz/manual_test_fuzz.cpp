// libFuzzer target: any bytes as the manual test definitions the host hands
// back, run through RunManualHardwareTest with a phone that first finds a
// headset and a test host that answers yes. A run ends with 0 and a result
// file naming one test, or with 101 and the "Can not Support" text; no
// result file stays behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "connections/open_adapter.h"
#include "host/test_host/test_host.h"
#include "platform/platform.h"
#include "product_ext/manual_test.h"
#include "product_ext/sample_product_ext.h"
#include "progress/host_channel.h"
#include "tests/support/test_owned_adapter.h"

namespace {

namespace platform = rvx::platform;

void Check(bool condition) {
    if (!condition) std::abort();
}

// A phone whose device test finds a headset on every other call.
class HeadsetPhone final : public rvx::test::QuietDataAdapter {
public:
    int GetHardwareTest(int, int*) override { return (++calls_ % 2) ? 11 : 0; }

private:
    int calls_ = 0;
};

// The host folder of this process's own under the temporary folder.
const std::wstring& HostFolder() {
    static const std::wstring folder = [] {
        std::wstring root =
            platform::TemporaryFolder() + L"manual_test_fuzz." + std::to_wstring(std::random_device{}());
        platform::CreateDirectory(root);
        platform::SetHostExecutableFolderOverride(root);
        return platform::HostExecutableFolder();
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static HeadsetPhone phone;
    static rvx::test::ReleaseOnlyCompanions companions;
    const std::wstring& folder = HostFolder();

    rvx::AdapterLease lease{std::make_shared<rvx::OpenAdapter>(companions, &phone), L"device"};
    rvx::CSampleProductExt product(L"USB 65", L"", nullptr, lease, rvx::ProductServices{});
    rvx::testhost::TestHostCallback host;
    host.SetDefaultAnswer(rvx::testhost::UserAnswer{0, 5, {}});
    rvx::HostChannel channel(&host, L"fuzz");
    rvx::hostobj::HostBinary definitions(std::vector<char>(data, data + size)), result;
    rvx::hostobj::HostString error;

    int code = product.RunManualHardwareTest(&channel, nullptr, &definitions, &result, &error);
    Check(code == 0 || code == 101);
    if (code == 0) {
        std::string file = result.BytesAsString();
        Check(file.find("<result>passed</result>") != std::string::npos);
        Check(host.Requests().Count() == 2);  // the headset, then the device question
    } else {
        Check(error.Text() == L"Can not Support the Hardware Test!");
        Check(host.Requests().Count() == 0);
    }
    Check(!platform::FileExists(folder + rvx::kManualTestResultFile));
    return 0;
}
