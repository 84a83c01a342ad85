// libFuzzer target: any bytes as a settings file read by ReadSettingsFile.
// The text comes back decoded (each bad UTF-8 sequence replaced), up to the
// first zero byte; written with WriteSettingsFile and read once more it is
// the same text with every line feed as carriage return plus line feed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "host/test_host/test_host.h"
#include "platform/platform.h"
#include "product_ext/sample_product_ext.h"

namespace {

namespace platform = rvx::platform;

void Check(bool condition) {
    if (!condition) std::abort();
}

const std::wstring& FilePath() {
    static const std::wstring path =
        platform::TemporaryFolder() + L"settings_file_fuzz." + std::to_wstring(std::random_device{}()) + L".txt";
    return path;
}

std::wstring WithCrLf(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'\n') out += L'\r';
        out += c;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static rvx::CSampleProductExt product(L"USB 65", L"", nullptr, rvx::AdapterLease{}, rvx::ProductServices{});
    const std::wstring& path = FilePath();
    Check(platform::WriteWholeFile(path, data, size));

    rvx::hostobj::HostSettingsFile file(L"fuzz", path);
    rvx::hostobj::HostString text;
    Check(product.ReadSettingsFile(&file, &text) == 0);
    std::string bytes(reinterpret_cast<const char*>(data), size);
    Check(text.Text() == platform::Utf8ToWide(bytes.substr(0, bytes.find('\0'))));
    for (wchar_t c : text.Text()) Check(c != L'\0');

    rvx::hostobj::HostString again;
    Check(product.WriteSettingsFile(&file, &text) == 0);
    Check(product.ReadSettingsFile(&file, &again) == 0);
    Check(again.Text() == WithCrLf(text.Text()));
    platform::RemoveFile(path);
    return 0;
}
