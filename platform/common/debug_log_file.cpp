// The debug log file of a deployment: opened once, then each line appended
// whole under one lock and flushed, so a line is in the file when DebugLine
// returns and lines from several threads never interleave.
#include <atomic>
#include <mutex>
#include <string>
#include <utility>

#include "platform/common/debug_sink.h"
#include "platform/common/no_destructor.h"
#include "platform/platform.h"

namespace rvx::platform {
namespace {

constexpr char kLineEnd[] = "\r\n";

struct DebugLogFile {
    std::mutex lock;
    File file;
    std::atomic<bool> open{false};  // read without the lock: no work for lines when no file is open
};

DebugLogFile& LogFile() {
    static NoDestructor<DebugLogFile> log;  // lines may still come after every static has gone
    return *log;
}

// The line as UTF-8 with CR LF line ends: a line feed inside it gets its
// carriage return as the text-mode writes give it, one already there stays.
std::string LogFileText(std::wstring_view line) {
    std::string utf8 = WideToUtf8(line);
    std::string text;
    text.reserve(utf8.size() + sizeof kLineEnd);
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\n' && (i == 0 || utf8[i - 1] != '\r')) text += '\r';
        text += utf8[i];
    }
    return text + kLineEnd;
}

}  // namespace

bool OpenDebugLogFile(const std::wstring& path) {
    File opened = File::Open(path, FileMode::Append);
    DebugLogFile& log = LogFile();
    std::lock_guard<std::mutex> guard(log.lock);
    log.file = std::move(opened);
    log.open = log.file.IsOpen();
    return log.open;
}

void CloseDebugLogFile() {
    DebugLogFile& log = LogFile();
    std::lock_guard<std::mutex> guard(log.lock);
    log.open = false;
    log.file.Close();
}

void WriteDebugLineToLogFile(std::wstring_view line) {
    DebugLogFile& log = LogFile();
    if (!log.open) return;
    std::string text = LogFileText(line);
    std::lock_guard<std::mutex> guard(log.lock);
    if (log.file.Write(text.data(), text.size())) log.file.Flush();  // a failed line is lost, the next is tried
}

}  // namespace rvx::platform
