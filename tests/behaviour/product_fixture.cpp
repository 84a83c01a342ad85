/*
 * Supplies the product tests with the id of an attached lab phone, its IMEI as wide text and the
 * tail of a debug capture.
 */
#include "tests/behaviour/product_fixture.h"

#include <algorithm>

namespace rvx::behaviour {

std::wstring ProductTest::Connect(int number, const std::string& model) { return Arrive(number, model).id; }

std::wstring ProductTest::ImeiOf(int number) { return platform::Utf8ToWide(phone_lab::Phone(number).Get("imei")); }

std::vector<std::wstring> ProductTest::LinesFrom(const platform::DebugCapture& debug, const std::wstring& first) {
    std::vector<std::wstring> lines = debug.Lines();
    // With no match, start is end() and the result is empty.
    auto start = std::find(lines.begin(), lines.end(), first);
    return std::vector<std::wstring>(start, lines.end());
}

}  // namespace rvx::behaviour
