/*
 * Wraps calls into the module so that they do not start after a Ctrl-C and are registered with
 * Interrupts while they run. RunOperation also reports its call on the screen, whereas ReadPhone
 * stays silent and leaves the result to its caller, which lets IdentifyForOperation use it ahead
 * of an operation. The remaining helpers save result files and convert flags, sizes, paths and
 * texts for output.
 */
#include "host/console/commands/command_support.h"

#include <filesystem>

#include "host/console/output/result_codes.h"
#include "host/console/output/texts.h"
#include "host/console/runtime/interrupts.h"
#include "platform/platform.h"

namespace rvx::console {

// The outcome goes into the screen's document under `key` in JSON mode, where a second call with
// the same key replaces the first, and out as fields otherwise. A call that Ctrl-C kept from
// starting leaves no record, just a note.
int RunOperation(Context& context, const std::string& operation, const std::string& key,
                 const std::function<int(IString* errorText)>& call) {
    if (Interrupts::Instance().Interrupted()) {
        context.screen.Note(operation + " not started: Ctrl-C");
        return kResultInterrupted;
    }
    hostobj::HostString errorText;
    context.session.Host().SetOperation(operation);
    int code;
    {
        // The inner block ends the registration as soon as the call returns, before anything is
        // reported.
        Interrupts::Operation running(operation);
        code = call(&errorText);
    }
    context.screen.EndProgress();
    std::string text = OneLine(Narrow(errorText.Text()));
    if (context.screen.JsonMode()) {
        context.screen.Document()[key] = {
            {"operation", operation}, {"code", code}, {"meaning", ResultMeaning(code)}, {"text", text}};
    } else {
        Fields fields = {{operation, ResultWithMeaning(code)}};
        if (!text.empty()) fields.push_back({"error text", text});
        context.screen.ShowFields(fields);
    }
    return code;
}

// After a Ctrl-C only `result` is set and the rest of `read` stays as it came in, so callers must
// check it before using the phone's data.
void ReadPhone(Context& context, bool withOffers, PhoneRead& read) {
    if (Interrupts::Instance().Interrupted()) {
        read.result = kResultInterrupted;
        return;
    }
    hostobj::HostString errorText;
    std::wstring connection = Wide(ConnectionText(context));
    Interrupts::Operation running("GetPhoneInfo");
    read.result = context.session.Main().GetPhoneInfo(kCallerId, connection.c_str(), withOffers ? 1 : 0, &read.info,
                                                      &read.updateFilled, &read.update, &errorText);
}

// On false the identifier is left as it was passed in. A read that succeeds but brings no IMEI
// counts as a failure too.
bool IdentifyForOperation(Context& context, hostobj::HostPhoneIdentifier& identifier) {
    PhoneRead read;
    ReadPhone(context, false, read);
    // After a Ctrl-C the operation says itself that it did not start.
    if (read.result == kResultInterrupted) return false;
    if (read.result != 0 || read.info.Imei().empty()) {
        context.screen.Note("the phone's IMEI could not be read (GetPhoneInfo: " + ResultWithMeaning(read.result) +
                            "); the operation gets an empty identifier");
        return false;
    }
    identifier.SetId1(read.info.Imei().c_str());
    context.screen.Note("identified the phone by its IMEI " + Narrow(read.info.Imei()) + " (GetPhoneInfo)");
    return true;
}

void SaveResultFile(Context& context, const std::string& name, const std::vector<char>& bytes) {
    // Without a save folder nothing is kept, and that is no error.
    if (context.global.saveFolder.empty()) return;
    std::wstring folder = platform::WithTrailingSeparator(Wide(context.global.saveFolder));
    platform::CreateDirectory(folder);
    std::wstring path = folder + Wide(name);
    bool saved = platform::WriteWholeFile(path, bytes.data(), bytes.size());
    if (context.screen.JsonMode()) {
        context.screen.Document()["saved"].push_back({{"file", Narrow(path)}, {"written", saved}});
    } else if (saved) {
        context.screen.Note("kept " + name + " as " + Narrow(path));
    } else {
        context.screen.Error("cannot write " + Narrow(path));
    }
    // Noted on the session in both output modes, since the function returns nothing to its caller.
    if (!saved) context.session.NoteUnwrittenFile();
}

std::string FlagsText(hostobj::HostFunctionSupport& functions) {
    std::string text;
    // Flags are numbered from 1, and a blank goes before each but the first, as in "1 0 1 0 0 0".
    for (int flag = 1; flag <= 6; ++flag) text += (flag > 1 ? " " : "") + std::to_string(functions.Flag(flag));
    return text;
}

Json FlagsJson(hostobj::HostFunctionSupport& functions) {
    Json flags = Json::array();
    for (int flag = 1; flag <= 6; ++flag) flags.push_back(functions.Flag(flag));
    return flags;
}

std::string Bytes(std::size_t size) { return std::to_string(size) + " bytes"; }

std::string ConnectionText(const Context& context) { return context.connection; }

// Resolves against the current folder at the time of the call. An empty path stays empty, because
// emptiness is how an option left out is recognised; if resolving fails, the path comes back
// unchanged.
std::string AbsolutePath(const std::string& path) {
    if (path.empty()) return path;
    std::error_code ignored;
    std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(Wide(path)), ignored);
    return absolute.empty() ? path : Narrow(absolute.wstring());
}

// An empty answer means no problem, and an empty path is none: no file was named.
std::string InputFileProblem(const std::string& path) {
    if (path.empty() || platform::FileExists(Wide(path))) return {};
    return "file not found: " + path;
}

std::vector<std::string> Texts(const std::vector<std::wstring>& items) {
    std::vector<std::string> texts;
    for (const std::wstring& item : items) texts.push_back(Narrow(item));
    return texts;
}

}  // namespace rvx::console
