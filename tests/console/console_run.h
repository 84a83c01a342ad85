#pragma once
// One run of the service console in this process, its streams captured.
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "host/console/app.h"
#include "host/console/output/screen.h"
#include "host/console/runtime/interrupts.h"

namespace rvx::console::test {

// Standard output that the test reads while the console still writes it.
class SharedOutput : public std::stringbuf {
public:
    std::string Snapshot() {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        return str();
    }

protected:
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        return std::stringbuf::xsputn(text, count);
    }
    int_type overflow(int_type c) override {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        return std::stringbuf::overflow(c);
    }

private:
    std::recursive_mutex lock_;  // xsputn calls overflow
};

struct ConsoleRun {
    int status = -1;
    std::string out;
    std::string err;

    // Standard output as the JSON document of --json.
    Json Document() const { return Json::parse(out); }
    // Each line of standard error that is a JSON object.
    std::vector<Json> ErrorEvents() const {
        std::vector<Json> events;
        std::istringstream lines(err);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line[0] == '{') events.push_back(Json::parse(line));
        return events;
    }
};

// Streams that are no terminal, as pipes and files are: nothing to redraw.
inline Streams PipedStreams(std::istream& in, std::ostream& out, std::ostream& err) {
    return Streams{in, out, err, false, false, 0, nullptr, ""};
}

// Runs with standard input from `input`, as a pipe would give it.
inline ConsoleRun RunConsoleWith(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    Interrupts::Instance().Reset();
    ConsoleRun run;
    run.status = RunConsole(args, PipedStreams(in, out, err));
    run.out = out.str();
    run.err = err.str();
    return run;
}

// Fast clocks: the listener's first look and every pause of the module and
// the lab run a thousand times faster.
inline std::vector<std::string> Fast(std::vector<std::string> args) {
    args.insert(args.begin(), {"--speed", "1000"});
    return args;
}

}  // namespace rvx::console::test
