/*
 * Copies what the run prints into a time-stamped log file and adds the lines another writer
 * appends to a file of its own. Tee wraps the two output streams in buffers that pass text on
 * first and then hand finished lines to Write. AppendedLinesFollower polls its file on a thread
 * and hands whole lines to the same Write, whose lock keeps lines from several threads apart. The
 * streams Tee returns and the follower both refer to the BenchLog, so it has to outlive them.
 */
#include "host/console/output/bench_log.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <streambuf>
#include <vector>

namespace rvx::console {
namespace {

// Pause between two looks at the followed file, in real milliseconds.
constexpr int kFollowRealMs = 100;
constexpr char kLineEnd[] = "\n";

// Days since 1970-01-01 as a civil date (the proleptic Gregorian calendar).
void CivilDate(long long days, int& year, int& month, int& day) {
    // Counts from 0000-03-01, in eras of 400 years or 146097 days. Starting the year in March puts
    // the leap day last, so month lengths follow one formula. Day 0 becomes 719468: era 4, day of
    // era 135080, year of era 369, day of year 306, shifted month 10, hence 1970-01-01.
    days += 719468;
    // Division truncates toward zero, so negative days are shifted first to round down to the
    // right era.
    long long era = (days >= 0 ? days : days - 146096) / 146097;
    long long dayOfEra = days - era * 146097;
    long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    long long shifted = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
    month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

// UTC, to the millisecond: 2026-12-22T15:04:05.123Z.
std::string TimeStamp() {
    using namespace std::chrono;
    long long ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    long long days = ms / 86400000;
    // 54245123 ms into the day prints as 15:04:05.123.
    long long inDay = ms % 86400000;
    int year = 0, month = 0, day = 0;
    CivilDate(days, year, month, day);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", year, month, day,
                  static_cast<int>(inDay / 3600000), static_cast<int>(inDay / 60000 % 60),
                  static_cast<int>(inDay / 1000 % 60), static_cast<int>(inDay % 1000));
    return text;
}

}  // namespace

// Passes every character on to the stream it stands for and logs each line
// (a carriage return ends a redrawn bar's line, as a line feed does).
class BenchLog::TeeBuffer : public std::streambuf {
public:
    TeeBuffer(BenchLog& log, std::streambuf* target, std::string source)
        : log_(log), target_(target), source_(std::move(source)) {}

protected:
    // No put area is ever set, so single characters arrive here and take the same way as blocks.
    // An eof argument writes nothing and still reports success.
    int overflow(int c) override {
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        char ch = static_cast<char>(c);
        return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        std::streamsize passed = target_->sputn(text, count);
        // Guards the partial line. Write takes the log's lock while this one is held, and never
        // the other way round, so the two cannot deadlock.
        std::lock_guard<std::mutex> guard(lock_);
        for (std::streamsize i = 0; i < count; ++i) {
            if (text[i] != '\n' && text[i] != '\r') {
                // Text without a line end waits here across calls: "ab" and then "c\n" log one
                // line, "abc". Empty lines and lines of spaces are dropped.
                line_ += text[i];
            } else if (!line_.empty() && line_.find_first_not_of(' ') != std::string::npos) {
                log_.Write(source_, line_);
                line_.clear();
            } else {
                line_.clear();
            }
        }
        return passed;
    }
    int sync() override { return target_->pubsync(); }

private:
    BenchLog& log_;
    std::streambuf* target_;
    std::string source_;
    std::mutex lock_;
    std::string line_;
};

// Constructor and destructor are defined here because the unique_ptr members need the complete
// TeeBuffer, which the header only declares.
BenchLog::BenchLog() = default;

BenchLog::~BenchLog() {
    std::lock_guard<std::mutex> guard(lock_);
    file_.Close();
}

bool BenchLog::Open(const std::wstring& path, std::string& error) {
    // The file stays closed, which turns Tee and Write into no-ops.
    if (path.empty()) return true;
    file_ = platform::File::Open(path, platform::FileMode::Append);
    if (!file_.IsOpen()) error = "cannot open the log file " + platform::WideToUtf8(path);
    return file_.IsOpen();
}

Streams BenchLog::Tee(Streams streams) {
    if (!IsOpen()) return streams;
    // The new buffers write to the original streams' buffers, so those streams must outlive this
    // object too.
    outBuffer_ = std::make_unique<TeeBuffer>(*this, streams.out.rdbuf(), "out");
    errBuffer_ = std::make_unique<TeeBuffer>(*this, streams.err.rdbuf(), "err");
    out_ = std::make_unique<std::ostream>(outBuffer_.get());
    err_ = std::make_unique<std::ostream>(errBuffer_.get());
    return Streams{streams.in,
                   *out_,
                   *err_,
                   streams.inputIsTerminal,
                   streams.outputIsTerminal,
                   streams.columns,
                   streams.cursorUp,
                   streams.terminalType};
}

void BenchLog::Write(const std::string& source, const std::string& text) {
    // The line is built before locking, so the lock covers only the write and its flush.
    std::string line = TimeStamp() + " " + source + ": " + text + kLineEnd;
    std::lock_guard<std::mutex> guard(lock_);
    if (file_.IsOpen() && file_.Write(line.data(), line.size())) file_.Flush();
}

std::uintmax_t FileSizeNow(const std::wstring& path) {
    std::error_code ignored;
    std::uintmax_t size = std::filesystem::file_size(std::filesystem::path(path), ignored);
    // Any error counts as size 0, not just a missing file.
    return ignored ? 0 : size;
}

AppendedLinesFollower::AppendedLinesFollower(BenchLog& log, std::wstring path, std::uintmax_t offset)
    : log_(log), path_(std::move(path)), offset_(offset) {
    // With no open log or no path, no thread starts, and the destructor then returns without a
    // last read.
    if (log_.IsOpen() && !path_.empty()) thread_ = std::thread([this] { Run(); });
}

AppendedLinesFollower::~AppendedLinesFollower() {
    if (!thread_.joinable()) return;
    {
        // Set under the lock, so the thread cannot miss the change between testing the flag and
        // starting to wait.
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    stop_.notify_all();
    thread_.join();
    // Safe from a race on offset_ only because the thread has been joined.
    ReadNewLines();
}

void AppendedLinesFollower::Run() {
    std::unique_lock<std::mutex> guard(lock_);
    // wait_for gives false when the pause runs out and true once stopping_ is set. The lock is
    // released while reading, so the destructor need not wait for the file to set the flag.
    while (!stop_.wait_for(guard, std::chrono::milliseconds(kFollowRealMs), [this] { return stopping_; })) {
        guard.unlock();
        ReadNewLines();
        guard.lock();
    }
}

// Whole lines past the offset; a line still being written waits for its end.
void AppendedLinesFollower::ReadNewLines() {
    // The size test spares reading the whole file when nothing was added.
    if (FileSizeNow(path_) <= offset_) return;
    std::vector<char> bytes;
    if (!platform::ReadWholeFile(path_, bytes) || bytes.size() <= offset_) return;
    std::size_t start = static_cast<std::size_t>(offset_);
    for (std::size_t i = start; i < bytes.size(); ++i) {
        if (bytes[i] != '\n') continue;
        // Drops the carriage return of a CRLF end; i > start keeps the look back inside this line.
        std::size_t end = i > start && bytes[i - 1] == '\r' ? i - 1 : i;
        log_.Write("module", std::string(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                                         bytes.begin() + static_cast<std::ptrdiff_t>(end)));
        start = i + 1;
    }
    // With "ab\r\ncd" from offset 0, "ab" is logged and the offset becomes 4, so "cd" is read
    // again once its line end is there.
    offset_ = start;
}

}  // namespace rvx::console
