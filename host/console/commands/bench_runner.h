#pragma once
// Several phones at once: one command on each, every phone on a host thread
// of its own with manufacturer objects and a progress sink of its own, as a
// host with several phones works. A live row per phone, then a summary.
#include <functional>
#include <string>
#include <vector>

#include "host/console/commands/command.h"

namespace rvx::console {

// The phones a command on connections works on.
struct PhoneSelection {
    std::vector<std::string> connections;  // "USB 65" or 65 each; the first connected one when none
    bool all = false;                      // every connected phone the module serves

    bool Several() const { return all || connections.size() > 1; }
};

// The connection arguments of a command on connections.
CLI::Option* AddPhoneSelection(CLI::App& sub, PhoneSelection& selection);
// --all, a global option: it may stand before the command, as the others.
void AddAllPhonesOption(CLI::App& app, PhoneSelection& selection);

// Runs `run` on every selected phone at once and gives the exit status: 0
// when every phone succeeded, else the highest status a single-phone run of
// one of them would have given (`statusOf` its command's answer), 130 after
// Ctrl-C.
int RunOnSeveralPhones(Context& context, const std::string& summary, const Runner& run, const PhoneSelection& selection,
                       const std::function<int(int result)>& statusOf);

}  // namespace rvx::console
