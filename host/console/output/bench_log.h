#pragma once
// The bench log (--log FILE): every line the run shows, on standard output
// and standard error (commands, progress, alerts, results, JSON events),
// appended with a time stamp and where it went, and the module's own debug
// lines from the debug log file it appends to. One writer, one lock: lines
// of several threads never interleave.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/console/output/screen.h"
#include "platform/platform.h"

namespace rvx::console {

class BenchLog {
public:
    BenchLog();
    ~BenchLog();
    BenchLog(const BenchLog&) = delete;
    BenchLog& operator=(const BenchLog&) = delete;

    // Opens `path` for appending; an empty path logs nothing. False with the
    // cause in `error`.
    bool Open(const std::wstring& path, std::string& error);
    bool IsOpen() const { return file_.IsOpen(); }
    // `streams` with what is written to their output and error also logged.
    Streams Tee(Streams streams);
    // One time-stamped line: "2026-12-22T15:04:05.123Z <source>: <text>".
    void Write(const std::string& source, const std::string& text);

private:
    class TeeBuffer;

    std::mutex lock_;
    platform::File file_;
    std::unique_ptr<TeeBuffer> outBuffer_;
    std::unique_ptr<TeeBuffer> errBuffer_;
    std::unique_ptr<std::ostream> out_;
    std::unique_ptr<std::ostream> err_;
};

// Follows a file another writer appends lines to (the module's debug log),
// from `offset` on, and logs each whole line as the module's; what is left
// is read when it goes.
class AppendedLinesFollower {
public:
    AppendedLinesFollower(BenchLog& log, std::wstring path, std::uintmax_t offset = 0);
    ~AppendedLinesFollower();
    AppendedLinesFollower(const AppendedLinesFollower&) = delete;
    AppendedLinesFollower& operator=(const AppendedLinesFollower&) = delete;

private:
    void ReadNewLines();
    void Run();

    BenchLog& log_;
    std::wstring path_;
    std::uintmax_t offset_;
    std::mutex lock_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread thread_;
};

// A file's size now; 0 when it does not exist.
std::uintmax_t FileSizeNow(const std::wstring& path);

}  // namespace rvx::console
