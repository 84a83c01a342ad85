#pragma once
// Everything the console shows, from any thread: headings, fields, aligned
// tables and progress as a person reads them, or with --json one document on
// standard output and progress, alerts and questions as JSON lines on
// standard error.
#include <chrono>
#include <functional>
#include <istream>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/console/output/display_width.h"

namespace rvx::console {

using Json = nlohmann::ordered_json;

// The streams a run talks through, and what they are.
struct Streams {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    bool inputIsTerminal = false;
    bool outputIsTerminal = false;
    int columns = 0;  // of the terminal; 0 when unknown
    // Moves the terminal's cursor up by lines (the live view's redraw).
    std::function<void(int)> cursorUp;
    // $TERM: "dumb" takes no cursor movement, so nothing is redrawn in place.
    std::string terminalType;
};

using Fields = std::vector<std::pair<std::string, std::string>>;
using Row = std::vector<std::string>;

struct ProgressUpdate {
    int activity = 0;
    std::string text;
    int value1 = 0;
    int value2 = 0;
};

class Screen {
public:
    Screen(Streams streams, bool json);

    bool JsonMode() const { return json_; }
    bool InputIsTerminal() const { return streams_.inputIsTerminal; }
    bool OutputIsTerminal() const { return streams_.outputIsTerminal; }
    // Bars and the live view redrawn in place: a terminal that moves its
    // cursor. Otherwise one plain line per report or change.
    bool DrawsInPlace() const;

    // Text mode only; JSON mode ignores them.
    void Heading(const std::string& text);
    void Line(const std::string& text);
    void Note(const std::string& text);  // a line on what the module just did
    void ShowFields(const Fields& fields);
    void ShowTable(const Row& headers, const std::vector<Row>& rows);

    // Progress of the running operation: a bar redrawn in place on a
    // terminal, a plain line otherwise, a JSON line on standard error.
    void Progress(const std::string& operation, const ProgressUpdate& update);
    // Closes a bar left open, so what follows starts on a line of its own.
    void EndProgress();

    // One JSON line on standard error (JSON mode only).
    void Event(const Json& event);
    // A line on standard error, in both modes.
    void Error(const std::string& text);

    // Asks a yes/no question in the terminal, on a line of its own; yes
    // without asking when standard input is not a terminal. The answer is
    // shown in both modes. Progress reported meanwhile waits for the answer.
    bool AskYesNo(const std::string& title, const std::string& question);
    // How many questions were answered no so far.
    int NoAnswers() const;

    // The JSON document the run writes at its end (JSON mode).
    Json& Document() { return document_; }
    void WriteDocument();

    // Redraws a block of lines in place on a terminal (the live slot view):
    // the previous block is overwritten. Otherwise the lines are written as they are.
    void Redraw(const std::vector<std::string>& lines);

private:
    void CloseProgressLocked();
    // Before any output but the redrawn block: closes the bar, and the block
    // is no longer the last thing on the screen.
    void BeginOutputLocked();
    std::string FitToTerminal(const std::string& line) const;
    void DrawProgressLocked(const ProgressUpdate& update);

    Streams streams_;
    bool json_;
    mutable std::mutex lock_;
    Json document_ = Json::object();
    bool progressOpen_ = false;
    bool asking_ = false;  // a question waits for its answer
    // The last report that came while a question waited, drawn after the answer.
    std::optional<ProgressUpdate> heldProgress_;
    int noAnswers_ = 0;
    std::size_t progressWidth_ = 0;
    std::string lastProgressText_;
    std::chrono::steady_clock::time_point lastDraw_{};
    std::vector<std::size_t> redrawnWidths_;  // of the block last drawn
};

}  // namespace rvx::console
