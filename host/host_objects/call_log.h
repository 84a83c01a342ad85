#pragma once
// Every host object logs each operation the module calls on it, with its
// arguments as text, so tests can assert what was called and in which order.
#include <string>
#include <string_view>
#include <vector>

#include "host/host_objects/recording.h"

namespace rvx::hostobj {

struct Call {
    std::wstring operation;
    std::vector<std::wstring> arguments;

    // "Operation(first, second)"; "Operation()" without arguments.
    std::wstring Text() const;
};

// How arguments appear in the log.
inline constexpr wchar_t kNullArg[] = L"<null>";
inline constexpr wchar_t kPointerArg[] = L"<ptr>";

std::wstring Arg(const wchar_t* text);  // the text itself; kNullArg for null
std::wstring Arg(const std::wstring& text);
std::wstring Arg(int value);
std::wstring Arg(unsigned int value);
std::wstring Arg(const void* pointer);  // kNullArg or kPointerArg

class CallLog : public Recording<Call> {
public:
    template <typename... Args>
    void Record(std::wstring operation, const Args&... args) {
        Add(Call{std::move(operation), {Arg(args)...}});
    }

    std::vector<std::wstring> Texts() const;       // each call as Call::Text
    std::vector<std::wstring> Operations() const;  // names only
    std::size_t CountOf(std::wstring_view operation) const;
    bool Called(std::wstring_view operation) const { return CountOf(operation) > 0; }
    bool WaitForCalls(std::wstring_view operation, std::size_t count, std::uint32_t moduleMs) const;
};

// Base of every host object: its own call log.
class Logged {
public:
    CallLog& Calls() { return calls_; }
    const CallLog& Calls() const { return calls_; }

protected:
    template <typename... Args>
    void Log(std::wstring operation, const Args&... args) {
        calls_.Record(std::move(operation), args...);
    }

private:
    CallLog calls_;
};

}  // namespace rvx::hostobj
