/*
 * Shows a run's output as text or, in JSON mode, as one event per line on standard error and a
 * document on standard output. The text methods return at once in JSON mode, except Error, which
 * writes in both. A lock guards the streams and drawing state, and methods ending in Locked expect
 * the caller to hold it. An in-place progress bar leaves its line open, so other text output
 * closes it first, and a report arriving during a question is held until the answer.
 */
#include "host/console/output/screen.h"

#include <algorithm>
#include <string>
#include <utility>

namespace rvx::console {
namespace {

constexpr int kBarWidth = 30;
// A terminal bar is redrawn at most this often, unless its stage changes.
constexpr auto kRedrawInterval = std::chrono::milliseconds(250);
// The TERM value of a terminal that cannot redraw a line; it gets plain lines like a file.
constexpr char kDumbTerminal[] = "dumb";

// Pads by columns shown, not bytes, so wide or accented text still lines up.
std::string Padded(const std::string& text, std::size_t width) {
    std::size_t shown = DisplayWidth(text);
    return shown >= width ? text : text + std::string(width - shown, ' ');
}

// The clamp also protects Bar, where a value over 100 would make the count of dots negative.
int Percent(const ProgressUpdate& update) { return std::clamp(update.value1, 0, 100); }

std::string Bar(int percent) {
    // Rounds down, so the bar is full only at 100: 50 gives 15 marks, 99 gives 29.
    int filled = percent * kBarWidth / 100;
    return "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "]";
}

std::string PercentText(int percent) {
    std::string text = std::to_string(percent) + "%";
    // Right-aligned in four columns, "  7%" to "100%"; the min keeps the unsigned subtraction from
    // wrapping.
    return std::string(4 - std::min<std::size_t>(4, text.size()), ' ') + text;
}

}  // namespace

Screen::Screen(Streams streams, bool json) : streams_(streams), json_(json) {}

void Screen::BeginOutputLocked() {
    CloseProgressLocked();
    // Forgetting the drawn block makes the next Redraw start a new one below this output instead
    // of moving up over it.
    redrawnWidths_.clear();
}

void Screen::CloseProgressLocked() {
    if (!progressOpen_) return;
    // The bar was drawn without a line end; this gives it one, so the next text does not run on
    // behind it.
    streams_.out << "\n";
    progressOpen_ = false;
    progressWidth_ = 0;
    lastProgressText_.clear();
}

bool Screen::DrawsInPlace() const { return streams_.outputIsTerminal && streams_.terminalType != kDumbTerminal; }

// One column short of the terminal's width: a full line would wrap at once.
std::string Screen::FitToTerminal(const std::string& line) const {
    // With a width of 1 or less there is nothing useful to cut to, so the line stays whole.
    if (streams_.columns <= 1) return line;
    return FitToColumns(line, static_cast<std::size_t>(streams_.columns) - 1);
}

void Screen::Heading(const std::string& text) {
    if (json_) return;
    std::lock_guard<std::mutex> guard(lock_);
    BeginOutputLocked();
    streams_.out << "\n" << text << "\n" << std::string(DisplayWidth(text), '-') << "\n" << std::flush;
}

void Screen::Line(const std::string& text) {
    if (json_) return;
    std::lock_guard<std::mutex> guard(lock_);
    BeginOutputLocked();
    streams_.out << text << "\n" << std::flush;
}

void Screen::Note(const std::string& text) { Line("  > " + text); }

void Screen::ShowFields(const Fields& fields) {
    if (json_) return;
    // Widest name first; the extra column in the padding below is for the colon.
    std::size_t width = 0;
    for (const auto& field : fields) width = std::max(width, DisplayWidth(field.first));
    std::lock_guard<std::mutex> guard(lock_);
    BeginOutputLocked();
    for (const auto& field : fields)
        streams_.out << "  " << Padded(field.first + ":", width + 1) << "  " << field.second << "\n";
    streams_.out << std::flush;
}

void Screen::ShowTable(const Row& headers, const std::vector<Row>& rows) {
    if (json_) return;
    // The headers fix the number of columns: surplus cells in a row are ignored, missing ones are
    // blank.
    std::vector<std::size_t> widths(headers.size());
    for (std::size_t c = 0; c < headers.size(); ++c) widths[c] = DisplayWidth(headers[c]);
    for (const Row& row : rows)
        for (std::size_t c = 0; c < row.size() && c < widths.size(); ++c)
            widths[c] = std::max(widths[c], DisplayWidth(row[c]));
    auto render = [&](const Row& row) {
        std::string line = " ";
        for (std::size_t c = 0; c < widths.size(); ++c) {
            std::string cell = c < row.size() ? row[c] : "";
            line += " " + (c + 1 < widths.size() ? Padded(cell, widths[c]) + " " : cell);
        }
        // Cuts trailing spaces; for a line of nothing but spaces npos + 1 is 0, which leaves it
        // empty.
        return line.substr(0, line.find_last_not_of(' ') + 1);
    };
    Row rule;
    for (std::size_t width : widths) rule.push_back(std::string(width, '-'));
    std::lock_guard<std::mutex> guard(lock_);
    BeginOutputLocked();
    streams_.out << render(headers) << "\n" << render(rule) << "\n";
    for (const Row& row : rows) streams_.out << render(row) << "\n";
    if (rows.empty()) streams_.out << "  (none)\n";
    streams_.out << std::flush;
}

void Screen::Progress(const std::string& operation, const ProgressUpdate& update) {
    if (json_) {
        // Events carry the raw values, neither clamped nor thinned out as the drawn bar is.
        Event({{"progress",
                {{"operation", operation},
                 {"activity", update.activity},
                 {"text", update.text},
                 {"value1", update.value1},
                 {"value2", update.value2}}}});
        return;
    }
    std::lock_guard<std::mutex> guard(lock_);
    // Drawn now, it would run into the question waiting for its answer.
    if (asking_) {
        // Each report replaces the one held, so only the newest is drawn after the answer.
        heldProgress_ = update;
        return;
    }
    DrawProgressLocked(update);
}

void Screen::DrawProgressLocked(const ProgressUpdate& update) {
    int percent = Percent(update);
    // Without in-place drawing each report becomes a line of its own, with no limit on how often.
    if (!DrawsInPlace()) {
        streams_.out << "  " << PercentText(percent) << "  " << update.text << "\n" << std::flush;
        return;
    }
    auto now = std::chrono::steady_clock::now();
    // A report without a text stays in the stage the bar shows.
    std::string stage = update.text.empty() ? lastProgressText_ : update.text;
    bool sameStage = progressOpen_ && stage == lastProgressText_;
    // A report at 40 percent that comes 100 ms after the last draw in the same stage is skipped;
    // one at 100 is drawn regardless, so the finished bar shows.
    if (sameStage && now - lastDraw_ < kRedrawInterval && percent < 100) return;
    std::string line = FitToTerminal("  " + Bar(percent) + " " + PercentText(percent) + "  " + stage);
    std::size_t width = DisplayWidth(line);
    // Returns to the line's start and pads to the previous width, so a shorter stage text leaves
    // no remains of a longer one.
    streams_.out << "\r" << Padded(line, progressWidth_) << std::flush;
    progressOpen_ = true;
    progressWidth_ = width;
    lastProgressText_ = stage;
    lastDraw_ = now;
}

void Screen::EndProgress() {
    std::lock_guard<std::mutex> guard(lock_);
    BeginOutputLocked();
}

void Screen::Event(const Json& event) {
    if (!json_) return;
    std::lock_guard<std::mutex> guard(lock_);
    // dump() without an indent keeps the event on one line, so a reader can take the stream line
    // by line.
    streams_.err << event.dump() << "\n" << std::flush;
}

void Screen::Error(const std::string& text) {
    std::lock_guard<std::mutex> guard(lock_);
    BeginOutputLocked();
    // Standard output is flushed before the error is written, so the two appear in order when they
    // share a terminal.
    streams_.out << std::flush;
    streams_.err << "rvx-console: " << text << "\n" << std::flush;
}

// Asks only when input is a terminal and JSON is off; otherwise the answer is yes, and the
// question is shown or sent as an event with that answer.
bool Screen::AskYesNo(const std::string& title, const std::string& question) {
    bool yes = true;
    if (streams_.inputIsTerminal && !json_) {
        std::unique_lock<std::mutex> guard(lock_);
        BeginOutputLocked();
        streams_.out << "  ? " << title << ": " << question << " [y/n] " << std::flush;
        // Set before the lock is released, so a report from another thread finds it and is held.
        asking_ = true;
        // The wait for an answer must not hold the lock, or other threads would block on their
        // next output.
        guard.unlock();
        std::string answer;
        // End of input counts as yes.
        if (!std::getline(streams_.in, answer)) answer = "y";
        guard.lock();
        asking_ = false;
        auto first = answer.find_first_not_of(" \t\r");
        // Only the first character that is not blank decides: an empty answer is yes, " No" is no,
        // and so is anything else not starting with y or Y.
        yes = first == std::string::npos || answer[first] == 'y' || answer[first] == 'Y';
        // The terminal echoed the answer and its line end; a file or pipe
        // gets them written, so what follows starts on a line of its own.
        if (!streams_.outputIsTerminal) streams_.out << "answered " << (yes ? "yes" : "no") << "\n" << std::flush;
        // exchange empties the held report as it is drawn, so the next question does not show it
        // again.
        if (heldProgress_) DrawProgressLocked(*std::exchange(heldProgress_, std::nullopt));
    } else if (json_) {
        Event({{"question", {{"title", title}, {"text", question}, {"answer", "yes"}}}});
    } else {
        Line("  ? " + title + ": " + question + " yes (standard input is not a terminal)");
    }
    if (!yes) {
        // The lock taken for the question was released at the end of its block, so taking it here
        // cannot deadlock.
        std::lock_guard<std::mutex> guard(lock_);
        ++noAnswers_;
    }
    return yes;
}

int Screen::NoAnswers() const {
    std::lock_guard<std::mutex> guard(lock_);
    return noAnswers_;
}

void Screen::WriteDocument() {
    if (!json_) return;
    std::lock_guard<std::mutex> guard(lock_);
    streams_.out << document_.dump(2) << "\n" << std::flush;
}

void Screen::Redraw(const std::vector<std::string>& lines) {
    if (json_) return;
    std::lock_guard<std::mutex> guard(lock_);
    // BeginOutputLocked would also clear the widths of the block that is about to be drawn over.
    CloseProgressLocked();
    if (DrawsInPlace() && streams_.cursorUp) {
        // Over the block drawn last: each line padded to what it covers.
        streams_.out << std::flush;
        // The move goes through a callback, not the stream, so text still buffered has to be
        // written before it. The count is the number of lines drawn last time.
        if (!redrawnWidths_.empty()) streams_.cursorUp(static_cast<int>(redrawnWidths_.size()));
        std::vector<std::size_t> widths;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // A line that wrapped would take two rows, and the next move up would then fall short.
            std::string line = FitToTerminal(lines[i]);
            widths.push_back(DisplayWidth(line));
            streams_.out << Padded(line, i < redrawnWidths_.size() ? redrawnWidths_[i] : 0) << "\n";
        }
        redrawnWidths_ = widths;
    } else {
        // Where the cursor cannot move, each call appends the full block again.
        for (const std::string& line : lines) streams_.out << line << "\n";
    }
    streams_.out << std::flush;
}

}  // namespace rvx::console
