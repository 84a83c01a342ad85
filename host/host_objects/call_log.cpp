/*
 * Turns logged calls into text and answers questions about them. Each argument passes through an
 * Arg overload when the call is recorded, and Call::Text later joins the results. Texts and
 * Operations work on the copy that Items returns, while CountOf and WaitForCalls match in place
 * under the recording's lock.
 */
#include "host/host_objects/call_log.h"

namespace rvx::hostobj {
namespace {

bool IsOperation(const Call& call, std::wstring_view operation) { return call.operation == operation; }

}  // namespace

std::wstring Call::Text() const {
    std::wstring text = operation + L"(";
    // The separator goes before every argument but the first: "SetData" with "<ptr>" and "4" gives
    // "SetData(<ptr>, 4)".
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) text += L", ";
        text += arguments[i];
    }
    return text + L")";
}

// The null check must come first, since a std::wstring cannot be built from a null pointer.
std::wstring Arg(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(kNullArg); }
std::wstring Arg(const std::wstring& text) { return text; }
std::wstring Arg(int value) { return std::to_wstring(value); }
std::wstring Arg(unsigned int value) { return std::to_wstring(value); }
std::wstring Arg(const void* pointer) { return pointer ? kPointerArg : kNullArg; }

std::vector<std::wstring> CallLog::Texts() const {
    std::vector<std::wstring> texts;
    for (const Call& call : Items()) texts.push_back(call.Text());
    return texts;
}

std::vector<std::wstring> CallLog::Operations() const {
    std::vector<std::wstring> names;
    for (const Call& call : Items()) names.push_back(call.operation);
    return names;
}

std::size_t CallLog::CountOf(std::wstring_view operation) const {
    return CountMatching([&](const Call& call) { return IsOperation(call, operation); });
}

bool CallLog::WaitForCalls(std::wstring_view operation, std::size_t count, std::uint32_t moduleMs) const {
    return WaitForMatches([&](const Call& call) { return IsOperation(call, operation); }, count, moduleMs);
}

}  // namespace rvx::hostobj
