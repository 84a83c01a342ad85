/*
 * Builds the console's texts about itself from a CLI11 application tree: the closing block of
 * global options and exit statuses, the version lines, and a roff manual page. ManPage recurses
 * through the commands and gives each one without subcommands its own section. Command helps are
 * expected to end with the block GlobalOptionsAndExitStatus makes, and the page cuts them at that
 * block's heading, so writer and cutter share one constant. Option text and status texts come from
 * the same sources for both outputs.
 */
#include "host/console/help_pages.h"

#include <CLI/CLI.hpp>

#include "host/console/exit_status.h"
#include "host/console/output/texts.h"
#include "platform/platform.h"

namespace rvx::console {
namespace {

constexpr char kProgram[] = "rvx-console";
constexpr char kConsoleVersion[] = RVX_CONSOLE_VERSION;

// An option as its help names it: "--speed N", "--json".
std::string OptionSynopsis(const CLI::Option& option) {
    // A type name without a colon is kept whole, because find then gives npos and substr takes
    // everything.
    std::string name = option.get_name();
    // The value's name without what its check adds ("N:INT in [1 - 1000]").
    std::string value = option.get_type_name().substr(0, option.get_type_name().find(':'));
    // An option that takes no items is a flag, so no value name follows it.
    return option.get_items_expected_max() == 0 ? name : name + " " + value;
}

constexpr std::size_t kStatusColumns = 5;

// Text already at the width gets no space after it, so the width must exceed the longest text:
// "130" in 5 columns leaves two spaces.
std::string Padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::vector<const CLI::Option*> ShownOptions(const CLI::App& app) {
    std::vector<const CLI::Option*> shown;
    // An empty group is how CLI11 hides an option from help; positionals are left out as well.
    for (const CLI::Option* option : app.get_options())
        if (!option->get_group().empty() && option->nonpositional()) shown.push_back(option);
    return shown;
}

std::vector<const CLI::App*> CommandsOf(const CLI::App& app) {
    // The overload with a filter searches all defined subcommands; without one, CLI11 gives just
    // those parsed from the command line.
    return app.get_subcommands([](const CLI::App*) { return true; });
}

// Roff text: backslashes escaped, minus signs as such, no line taken for a
// request.
std::string Roff(const std::string& text) {
    // Escaping comes first, since the "\&" put before a line below must keep its own backslash.
    std::string escaped;
    for (char c : text) {
        if (c == '\\')
            escaped += "\\e";
        else if (c == '-')
            escaped += "\\-";
        else
            escaped += c;
    }
    std::string lines;
    std::size_t start = 0;
    // The bound includes size() so that text ending in a line feed runs once more with an empty
    // line and keeps that line feed.
    while (start <= escaped.size()) {
        std::size_t end = escaped.find('\n', start);
        std::string line = escaped.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Roff reads a leading dot or apostrophe as a request; "\&" prints nothing but moves it
        // off the first column.
        if (!line.empty() && (line[0] == '.' || line[0] == '\'')) line = "\\&" + line;
        lines += line;
        if (end == std::string::npos) break;
        lines += "\n";
        start = end + 1;
    }
    return lines;
}

constexpr char kGlobalOptionsHeading[] = "Global options, before or after the command:";

// A command's help without the global options and exit statuses, which the
// page has once; `above` names the commands it stands in ("rvx-console settings").
std::string OwnHelp(const CLI::App& command, const std::string& above) {
    std::string help = command.help(above);
    // Without the heading, find gives npos and the whole help stays.
    return help.substr(0, help.find(kGlobalOptionsHeading));
}

// `path`: the command's words ("settings write").
void AddCommandPages(const CLI::App& command, const std::string& path, std::string& page) {
    std::vector<const CLI::App*> subcommands = CommandsOf(command);
    // Only commands without subcommands get a section; a group just passes its name down in the
    // path.
    if (subcommands.empty()) {
        // "settings write" leaves "settings " and gives "rvx-console settings"; "watch" has no
        // space, so npos + 1 is 0 and only the program name remains once the trailing space is
        // trimmed.
        std::string above = std::string(kProgram) + " " + path.substr(0, path.rfind(' ') + 1);
        above = above.substr(0, above.find_last_not_of(' ') + 1);
        // No-fill mode (.nf to .fi) keeps the help's own line breaks and column layout.
        page += ".SS " + Roff(path) + "\n.nf\n" + Roff(OwnHelp(command, above)) + "\n.fi\n";
        return;
    }
    for (const CLI::App* sub : subcommands) AddCommandPages(*sub, path + " " + sub->get_name(), page);
}

}  // namespace

std::string GlobalOptionsAndExitStatus(const CLI::App& app) {
    std::string text = std::string(kGlobalOptionsHeading) + "\n";
    for (const CLI::Option* option : ShownOptions(app))
        text += "  " + OptionSynopsis(*option) + "\n      " + option->get_description() + "\n";
    return text + "\n" + ExitStatusHelp();
}

std::string ExitStatusHelp() {
    std::string text = "Exit status:\n";
    for (const ExitStatusMeaning& status : kExitStatusMeanings)
        text += "  " + Padded(std::to_string(status.status), kStatusColumns) + status.meaning + "\n";
    return text;
}

std::string VersionText(const std::wstring& moduleFile) {
    std::string moduleVersion = Narrow(platform::FileVersion(moduleFile));
    return std::string(kProgram) + " " + kConsoleVersion + "\nmodule " +
           (moduleVersion.empty() ? "(no version found)" : moduleVersion) + "  " + Narrow(moduleFile) + "\n";
}

std::string ManPage(const CLI::App& app) {
    std::string page =
        ".TH RVX\\-CONSOLE 1 \"\" \"" + Roff(std::string(kProgram) + " " + kConsoleVersion) + "\" \"User Commands\"\n";
    std::string summary = app.get_description();
    // Drops a leading "name: " from the description, since the NAME line already starts with the
    // program's name.
    summary = summary.substr(summary.find(": ") == std::string::npos ? 0 : summary.find(": ") + 2);
    page += ".SH NAME\n" + Roff(std::string(kProgram)) + " \\- " + Roff(summary) + "\n";
    page += ".SH SYNOPSIS\n.B " + Roff(kProgram) + "\n[\\fIglobal options\\fR] [\\fIcommand\\fR] [\\fIarguments\\fR]\n";
    page += ".SH DESCRIPTION\n.nf\n" + Roff(app.help()) + "\n.fi\n";
    page += ".SH OPTIONS\n";
    for (const CLI::Option* option : ShownOptions(app))
        page += ".TP\n.B " + Roff(OptionSynopsis(*option)) + "\n" + Roff(option->get_description()) + "\n";
    page += ".SH COMMANDS\n";
    for (const CLI::App* command : CommandsOf(app)) AddCommandPages(*command, command->get_name(), page);
    page += ".SH EXIT STATUS\n";
    for (const ExitStatusMeaning& status : kExitStatusMeanings)
        page += ".TP\n.B " + std::to_string(status.status) + "\n" + Roff(status.meaning) + "\n";
    page += ".SH SEE ALSO\ndocs/console.md in the module's source tree\n";
    return page;
}

}  // namespace rvx::console
