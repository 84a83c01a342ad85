/*
 * Runs the main interface's operations on one phone: reading it, listing and flashing firmware,
 * self-test, backup and restore, and settings. A command takes the connection text from the
 * context, gets a phone identifier where the call needs one, and makes the module call inside
 * RunOperation, whose code becomes the command's answer. The host objects filled by the call are
 * then shown twice, as text on the screen and as JSON in its document. The update has the longest
 * path: it reads the phone, chooses one offer, flashes it, waits for the restart and reads the
 * phone again.
 */
#include "host/console/commands/phone_commands.h"

#include <optional>
#include <regex>

#include <CLI/CLI.hpp>

#include "host/console/commands/command_support.h"
#include "host/console/output/texts.h"
#include "host/console/runtime/interrupts.h"
#include "platform/platform.h"

namespace rvx::console {
namespace {

// An empty string and not a null pointer, for the text arguments of UpdatePhone that the command
// leaves blank.
constexpr wchar_t kNoText[] = L"";
constexpr int kUpdateFirmware = 1;
// SetFirmwareUpdateRecommended's value when the phone has the newest offer.
constexpr int kPhoneHasNewest = 2;
// What the update answers when there is nothing it could flash.
constexpr int kResultNothingOffered = 1;
constexpr int kResultSuccess = 0;
constexpr char kSelfTestResultFile[] = "SelfTestResult.xml";
// The names under which results are saved. The default values file is also what
// SettingsWriteCommand looks for in the deployment's folder when no file is given.
constexpr char kDefinitionsFile[] = "SettingsDefinitions.xml";
constexpr char kDefaultValuesFile[] = "SettingsDefaultValues.xml";
constexpr char kBackupIdsUnchecked[] =
    "the module does not check backup ids: RestoreUserData answers as its sample does, whatever the id, "
    "so its answer is no proof that this backup was restored";
// How long a flashed phone may take to come back from its restart, module
// time, and the real time on top for the work.
constexpr int kBackFromRestartModuleMs = 30000;
constexpr int kBackFromRestartSlackRealMs = 10000;
constexpr int kBackPollRealMs = 20;

// Returns a string by value; the commands keep it in a local because the module calls take its
// c_str(), which must stay valid until the call returns.
std::wstring ConnectionOf(const Context& context) { return Wide(ConnectionText(context)); }

Json OffersJson(hostobj::HostFirmwareVersionList& versions) {
    // Starts as an array, so a phone without offers gives [] in the document and not null.
    Json offers = Json::array();
    for (std::size_t i = 0; i < versions.Size(); ++i) {
        hostobj::HostFirmwareVersion& version = *versions.At(i);
        offers.push_back({{"id", Narrow(version.Id())},
                          {"name", Narrow(version.Name())},
                          {"variant", Narrow(version.Variant())},
                          {"description", Narrow(version.Description())}});
    }
    return offers;
}

// Shows the offers and the module's update verdict, filing them in the document under the key the
// caller picks. The update text is in the document even when empty, while the screen leaves an
// empty one out.
void ShowOffers(Context& context, hostobj::HostUpdateInformation& update, const std::string& key) {
    Json offers = OffersJson(update.Versions());
    context.screen.Document()[key] = {{"offers", offers},
                                      {"update_text", Narrow(update.UpdateText())},
                                      {"recommended", update.FirmwareUpdateRecommended()},
                                      {"high_level_supported", update.HighLevelUpdateSupported()}};
    std::vector<Row> rows;
    // The rows come from the JSON built above, so table and document cannot differ. The conversion
    // to text relies on these four values being strings; a number here would throw.
    for (const Json& offer : offers)
        rows.push_back({offer["id"], offer["name"], offer["variant"], offer["description"]});
    context.screen.Line("  Firmware offered:");
    context.screen.ShowTable({"id", "name", "variant", "description"}, rows);
    Fields fields;
    if (!update.UpdateText().empty()) fields.push_back({"update text", OneLine(Narrow(update.UpdateText()))});
    fields.push_back({"update recommended", update.FirmwareUpdateRecommended() ? "yes" : "no"});
    context.screen.ShowFields(fields);
}

// Shows what GetPhoneInfo filled in, with the screen fields taken from the same JSON that goes
// into the document. Of the picture just the size is reported, not the bytes.
void ShowPhone(Context& context, hostobj::HostPhoneInformation& info, const std::string& key) {
    Json phone = {{"model", Narrow(info.PhoneModel())},
                  {"imei", Narrow(info.Imei())},
                  {"hardware_id", Narrow(info.HardwareId())},
                  {"software_version", Narrow(info.Firmware().Name())},
                  {"product_code", Narrow(info.Firmware().Variant())},
                  {"picture_bytes", info.Image().Bytes().size()},
                  {"functions", FlagsJson(info.Functions())}};
    context.screen.Document()[key] = phone;
    context.screen.ShowFields({{"model", phone["model"]},
                               {"IMEI", phone["imei"]},
                               {"hardware id", phone["hardware_id"]},
                               {"software version", phone["software_version"]},
                               {"product code", phone["product_code"]},
                               {"picture", Bytes(info.Image().Bytes().size())},
                               {"functions 1-6", FlagsText(info.Functions())}});
}

// The offers `id` names, as UpdatePhone chooses among them: those whose id or
// description equals it, else those whose description contains it.
std::vector<hostobj::HostFirmwareVersion*> OffersNamed(hostobj::HostFirmwareVersionList& offers,
                                                       const std::wstring& id) {
    // An exact match shuts out the partial ones: with offers described as "1.2" and "1.2.5", the
    // id "1.2" gives just the first. Without an exact match, "1.2" would give both "1.2.4" and
    // "1.2.5", and the caller must deal with the two. Ids are compared whole; parts are looked for
    // in descriptions alone. An empty id would be found in every description, so ChooseFirmware
    // turns an empty update text away first. The pointers come from the list and must not outlive
    // it.
    std::vector<hostobj::HostFirmwareVersion*> equal, containing;
    for (std::size_t i = 0; i < offers.Size(); ++i) {
        hostobj::HostFirmwareVersion* offer = offers.At(i);
        if (offer->Id() == id || offer->Description() == id)
            equal.push_back(offer);
        else if (offer->Description().find(id) != std::wstring::npos)
            containing.push_back(offer);
    }
    return equal.empty() ? containing : equal;
}

// The firmware an update flashes: the whole id of the one offer chosen, or
// why nothing is flashed.
struct FirmwareChoice {
    // Empty whenever stop is set, which the update command shows as "(none)".
    std::wstring id;
    std::optional<int> stop;  // set: nothing is flashed and the command answers this
    std::string note;         // why nothing is flashed, when that is no mistake
    std::string error;        // why nothing is flashed, when the id names no single offer
};

// Nothing to flash: the phone runs the newest offer already, or one newer.
bool HasNewestOffer(const hostobj::HostUpdateInformation& update, const std::wstring& installed) {
    // Either sign is enough. A phone on "1.3" with the update text "1.2" fails the comparison, but
    // still counts as up to date when the module answers kPhoneHasNewest.
    return update.UpdateText() == installed || update.FirmwareUpdateRecommended() == kPhoneHasNewest;
}

// Gives the ids with their descriptions, as the user may have typed a part of a description but
// needs an id to choose.
std::string OfferList(const std::vector<hostobj::HostFirmwareVersion*>& offers) {
    std::vector<std::string> shown;
    for (const hostobj::HostFirmwareVersion* offer : offers)
        shown.push_back(Narrow(offer->Id()) + " (" + Narrow(offer->Description()) + ")");
    return Join(shown, ", ");
}

// Builds the choice for an update that stops without a mistake: the short reason goes into the
// document, the answer becomes the command's exit code, and the sentence becomes the note. With
// the why "the phone runs 1.2" and the hint "name a version", the note reads "the phone runs 1.2:
// nothing flashed (name a version)".
FirmwareChoice NothingFlashed(Json& document, const std::string& reason, int answer, const std::string& why,
                              const std::string& hint = {}) {
    document["nothing_flashed"] = reason;
    return {{}, answer, why + ": nothing flashed" + (hint.empty() ? "" : " (" + hint + ")"), {}};
}

// Without --firmware the module's newest offer (its update text), never
// merely the first listed; with it, the one offer it names.
FirmwareChoice ChooseFirmware(Context& context, const UpdateOptions& options, PhoneRead& before) {
    Json& document = context.screen.Document();
    const std::wstring newest = before.update.UpdateText();
    const std::wstring installed = before.info.Firmware().Name();
    // Naming a version skips the two checks below, so a user can flash the installed version again
    // or go back to an older one.
    const bool named = !options.firmwareId.empty();
    const std::wstring wanted = named ? Wide(options.firmwareId) : newest;
    // Comes before the check for the newest offer: with an empty update text and an empty
    // installed name, that check would find them equal and answer success where nothing was
    // offered.
    if (!named && newest.empty())
        return NothingFlashed(document, "no firmware offered", kResultNothingOffered,
                              "the module offers no firmware for this phone");
    if (!named && HasNewestOffer(before.update, installed)) {
        // Different texts can get here only through kPhoneHasNewest, hence the second wording.
        std::string which = newest == installed ? "is installed already" : "is not newer";
        return NothingFlashed(
            document, "newest offer installed", kResultSuccess,
            "the phone runs " + Narrow(installed) + "; the newest offer, " + Narrow(newest) + ", " + which,
            "name a version with --firmware to flash it");
    }
    std::vector<hostobj::HostFirmwareVersion*> matches = OffersNamed(before.update.Versions(), wanted);
    // Flashing must not rest on a guess, so several matches stop the update, also when the text
    // searched for is the module's own. The document lists the ids, and the error text repeats
    // them with their descriptions.
    if (matches.size() > 1) {
        Json ids = Json::array();
        for (const hostobj::HostFirmwareVersion* offer : matches) ids.push_back(Narrow(offer->Id()));
        document["matching_offers"] = ids;
        std::string what = named ? "--firmware \"" + Narrow(wanted) + "\"" : "the newest version " + Narrow(wanted);
        return {{},
                kResultAmbiguousArgument,
                {},
                what + " names " + std::to_string(matches.size()) + " offers: " + OfferList(matches) +
                    "; give one offer's whole id with --firmware"};
    }
    // The module names a newest version, but its list has no such offer. Falling back to another
    // entry would flash a version nobody asked for.
    if (matches.empty() && !named)
        return NothingFlashed(document, "newest version not offered", kResultNothingOffered,
                              "the newest version, " + Narrow(newest) +
                                  ", is not among the offers (the firmware offer settings leave it out)");
    // An id no offer names goes as given: the module answers for it.
    return {matches.empty() ? wanted : matches.front()->Id(), std::nullopt, {}, {}};
}

// The tests of a self-test result document, as (name, outcome).
std::vector<Row> SelfTestRows(const std::string& document) {
    // Matches elements such as <test name="Display">passed</test>, giving the row "Display",
    // "passed". An element with further attributes or with nested elements is not matched. The
    // pattern is static, so it is compiled once and outlives the iterators that point to it.
    static const std::regex test(R"(<test\s+name\s*=\s*["']([^"']*)["']\s*>([^<]*)</test>)");
    std::vector<Row> rows;
    for (auto it = std::sregex_iterator(document.begin(), document.end(), test); it != std::sregex_iterator(); ++it)
        rows.push_back({(*it)[1], (*it)[2]});
    return rows;
}

// Shows one binary result and saves it as a file. An empty one still gets its size and document
// entry, so a caller sees that nothing came, but no empty file is written.
void ShowBinary(Context& context, const std::string& label, const std::string& key, hostobj::HostBinary& binary,
                const std::string& fileName) {
    context.screen.Document()[key] = {{"bytes", binary.Bytes().size()}, {"content", binary.BytesAsString()}};
    context.screen.ShowFields({{label, Bytes(binary.Bytes().size())}});
    if (!binary.Bytes().empty()) SaveResultFile(context, fileName, binary.Bytes());
}

// After a flash the phone restarts: it is read once it answers again (its
// link back, the listener's alert sent), within a bound.
void WaitUntilThePhoneIsBack(Context& context) {
    // The module's share shrinks with the session's speed, the slack does not: at speed 1 the
    // bound is 30000 + 10000 = 40000 ms, at speed 10 it is 3000 + 10000 = 13000 ms. The loop
    // counts its pauses alone, so the time the reads take comes on top.
    const int boundRealMs = kBackFromRestartModuleMs / context.session.Speed() + kBackFromRestartSlackRealMs;
    for (int waited = 0; waited < boundRealMs; waited += kBackPollRealMs) {
        PhoneRead probe;
        ReadPhone(context, false, probe);
        // Any answer other than "no product" ends the wait, errors too; the read that follows in
        // UpdateCommand then deals with it. Running out of time is not reported here either.
        if (probe.result != kResultNoProduct) return;
        if (Interrupts::Instance().WaitFor(kBackPollRealMs)) return;
    }
}

// After a Ctrl-C no further call reads the phone: what the update's answer tells.
void ShowVersionNotReadBack(Context& context, int code, const std::string& flashed, const std::string& before) {
    // After a successful update the id that was flashed stands in for the version. After any other
    // answer the phone may be in either state, so the document gets null and the screen names the
    // version from before.
    std::string known = code == kResultSuccess ? flashed + " (UpdatePhone answered 0)"
                                               : "unknown; it ran " + before + " before the update";
    context.screen.Document()["software_version_after"] = code == kResultSuccess ? Json(flashed) : Json();
    context.screen.Document()["software_version_read_back"] = false;
    context.screen.ShowFields({{"software version now", known + ", not read back: Ctrl-C"}});
}

}  // namespace

// Makes two calls in a fixed order, because GetPhoneStatus needs an identifier built from the IMEI
// that GetPhoneInfo returned. The command answers with the first call's code; that of the status
// call is passed on under its own key, "status_result".
int InfoCommand(Context& context) {
    std::wstring connection = ConnectionOf(context);
    hostobj::HostPhoneInformation info;
    hostobj::HostUpdateInformation update;
    int filled = 0;
    int code = RunOperation(context, "GetPhoneInfo", "result", [&](IString* error) {
        return context.session.Main().GetPhoneInfo(kCallerId, connection.c_str(), 1, &info, &filled, &update, error);
    });
    ShowPhone(context, info, "phone");
    context.screen.Document()["update_info_filled"] = filled;
    ShowOffers(context, update, "update");

    hostobj::HostPhoneIdentifier identifier(info.Imei());
    int first = 0, second = 0;
    RunOperation(context, "GetPhoneStatus", "status_result", [&](IString* error) {
        return context.session.Main().GetPhoneStatus(kCallerId, connection.c_str(), &identifier, &first, &second,
                                                     error);
    });
    context.screen.Document()["status"] = {{"first", first}, {"second", second}};
    context.screen.ShowFields({{"status values", std::to_string(first) + ", " + std::to_string(second)}});
    return code;
}

// GetFirmwareUpdateInfo asks by model name and not by phone identifier, so the phone is read first
// to learn its model. The note tells the user about this extra call.
int OffersCommand(Context& context) {
    std::wstring connection = ConnectionOf(context);
    PhoneRead read;
    ReadPhone(context, false, read);
    std::wstring model = read.info.PhoneModel();
    context.screen.Note("read the model name \"" + Narrow(model) + "\" (GetPhoneInfo)");
    hostobj::HostUpdateInformation update;
    int code = RunOperation(context, "GetFirmwareUpdateInfo", "result", [&](IString*) {
        return context.session.Main().GetFirmwareUpdateInfo(kCallerId, connection.c_str(), model.c_str(), &update,
                                                            nullptr);
    });
    ShowOffers(context, update, "update");
    return code;
}

// Flashes at most one firmware and answers with UpdatePhone's code, or with the code of the choice
// when nothing is flashed. What happens after the flash changes the report but not the answer.
int UpdateCommand(Context& context, const UpdateOptions& options) {
    std::wstring connection = ConnectionOf(context);
    PhoneRead before;
    ReadPhone(context, true, before);
    const std::string newest = Narrow(before.update.UpdateText());
    // Needs the finished read above, as the choice rests on the installed version, the update text
    // and the offers in it. The chosen id is a copy.
    FirmwareChoice choice = ChooseFirmware(context, options, before);
    std::string firmware = Narrow(choice.id);
    Json& document = context.screen.Document();
    // Reported before the stop below, so an update that flashes nothing still tells what the phone
    // runs and what was on offer.
    document["software_version_before"] = Narrow(before.info.Firmware().Name());
    document["newest_offer"] = newest;
    document["firmware_id"] = firmware;
    context.screen.ShowFields({{"software version", Narrow(before.info.Firmware().Name())},
                               {"newest offer", newest.empty() ? "(none)" : newest},
                               {"firmware chosen", firmware.empty() ? "(none)" : firmware}});
    if (!choice.note.empty()) context.screen.Note(choice.note);
    if (!choice.error.empty()) {
        document["error"] = choice.error;
        context.screen.Error(choice.error);
    }
    // Tests whether a code is present, not its value: a phone that has the newest offer stops with
    // 0, which must end the command here as well.
    if (choice.stop) return *choice.stop;
    // Uses the IMEI read before the flash, so the phone flashed is the one the choice was made
    // for.
    hostobj::HostPhoneIdentifier identifier(before.info.Imei());
    const std::wstring& firmwareId = choice.id;
    int code = RunOperation(context, "UpdatePhone", "result", [&](IString* error) {
        return context.session.Main().UpdatePhone(kCallerId, connection.c_str(), &identifier, 0, kNoText,
                                                  kUpdateFirmware, options.refurbish ? 1 : 0, firmwareId.c_str(),
                                                  kNoText, error);
    });
    PhoneRead after;
    // A refused or failed update goes straight to the read, which then shows what the phone runs
    // now.
    if (code == kResultSuccess) WaitUntilThePhoneIsBack(context);
    ReadPhone(context, false, after);
    // Ctrl-C during the wait or the read must not hide how the update went, so the update's own
    // code is still returned.
    if (after.result == kResultInterrupted) {
        ShowVersionNotReadBack(context, code, firmware, Narrow(before.info.Firmware().Name()));
        return code;
    }
    context.screen.Document()["software_version_after"] = Narrow(after.info.Firmware().Name());
    context.screen.ShowFields({{"software version now", Narrow(after.info.Firmware().Name())}});
    return code;
}

// Runs the phone's self-test and shows its result document in three forms: the tests found in it
// as a table, the whole text in the JSON document, and the raw bytes as a saved file. A test that
// SelfTestRows cannot match is therefore missing from the table but still present in the other
// two.
int SelfTestCommand(Context& context) {
    std::wstring connection = ConnectionOf(context);
    int status = 0;
    hostobj::HostBinary resultFile;
    int code = RunOperation(context, "PhoneSelfTest", "result", [&](IString* error) {
        return context.session.Main().PhoneSelfTest(kCallerId, connection.c_str(), &status, &resultFile, error);
    });
    std::string document = resultFile.BytesAsString();
    std::vector<Row> rows = SelfTestRows(document);
    Json tests = Json::array();
    for (const Row& row : rows) tests.push_back({{"name", row[0]}, {"outcome", row[1]}});
    context.screen.Document()["status"] = status;
    context.screen.Document()["tests"] = tests;
    context.screen.Document()["result_file"] = document;
    context.screen.ShowFields({{"status", std::to_string(status)}, {"result file", Bytes(document.size())}});
    context.screen.ShowTable({"test", "outcome"}, rows);
    if (!document.empty()) SaveResultFile(context, kSelfTestResultFile, resultFile.Bytes());
    return code;
}

// Backs up the user data of the identified phone. The module returns the list of what was saved
// and the backup's id, which is the value RestoreCommand takes through --backup-id.
int BackupCommand(Context& context) {
    std::wstring connection = ConnectionOf(context);
    hostobj::HostPhoneIdentifier identifier;
    IdentifyForOperation(context, identifier);
    hostobj::HostStringList content;
    hostobj::HostString backupId;
    int code = RunOperation(context, "BackupUserData", "result", [&](IString* error) {
        return context.session.Main().BackupUserData(kCallerId, connection.c_str(), &identifier, 0, nullptr, &content,
                                                     &backupId, error);
    });
    std::vector<std::string> items = Texts(content.Items());
    context.screen.Document()["backup_id"] = Narrow(backupId.Text());
    context.screen.Document()["content"] = items;
    context.screen.ShowFields({{"backup id", Narrow(backupId.Text())}, {"content", Join(items, ", ")}});
    return code;
}

int RestoreCommand(Context& context, const RestoreOptions& options) {
    std::wstring connection = ConnectionOf(context);
    hostobj::HostPhoneIdentifier identifier;
    IdentifyForOperation(context, identifier);
    hostobj::HostStringList content;
    // Kept in a named local for the length of the call, since the module receives a pointer into
    // it.
    std::wstring backupId = Wide(options.backupId);
    int code = RunOperation(context, "RestoreUserData", "result", [&](IString* error) {
        return context.session.Main().RestoreUserData(kCallerId, connection.c_str(), &identifier, backupId.c_str(),
                                                      nullptr, &content, error);
    });
    std::vector<std::string> items = Texts(content.Items());
    context.screen.Document()["content"] = items;
    context.screen.ShowFields({{"content", Join(items, ", ")}});
    // Its answer says nothing of the id: 0 is no proof that a backup was restored.
    context.screen.Document()["note"] = kBackupIdsUnchecked;
    // Shown after every restore, whatever the code, as even a success says nothing about the id.
    context.screen.Note(kBackupIdsUnchecked);
    return code;
}

// One call fills both binaries, which are shown and saved separately, so either can be empty
// without affecting the other.
int SettingsDefinitionsCommand(Context& context) {
    std::wstring connection = ConnectionOf(context);
    hostobj::HostPhoneIdentifier identifier;
    IdentifyForOperation(context, identifier);
    hostobj::HostBinary definitions, defaults;
    int code = RunOperation(context, "GetSettingsDefinitions", "result", [&](IString* error) {
        return context.session.Main().GetSettingsDefinitions(kCallerId, connection.c_str(), &identifier, 1,
                                                             &definitions, &defaults, error);
    });
    ShowBinary(context, "definitions", "definitions", definitions, kDefinitionsFile);
    ShowBinary(context, "default values", "default_values", defaults, kDefaultValuesFile);
    return code;
}

// Fetches the default values alone, and reports them under the same document key and file name as
// SettingsDefinitionsCommand does, so a reader of the output can treat both alike.
int SettingsDefaultsCommand(Context& context) {
    std::wstring connection = ConnectionOf(context);
    hostobj::HostPhoneIdentifier identifier;
    IdentifyForOperation(context, identifier);
    hostobj::HostBinary defaults;
    int code = RunOperation(context, "GetSettingsDefaultValues", "result", [&](IString* error) {
        return context.session.Main().GetSettingsDefaultValues(kCallerId, connection.c_str(), &identifier, 0, &defaults,
                                                               error);
    });
    ShowBinary(context, "default values", "default_values", defaults, kDefaultValuesFile);
    return code;
}

// Reads the settings into memory before turning to the phone, so an unreadable file ends the
// command with the set-up exit code and the phone untouched.
int SettingsWriteCommand(Context& context, const SettingsWriteOptions& options) {
    std::wstring connection = ConnectionOf(context);
    // The file name is appended as it is, so Folder() has to end with a separator.
    std::wstring source = options.settingsFile.empty() ? context.session.Deployed().Folder() + Wide(kDefaultValuesFile)
                                                       : Wide(options.settingsFile);
    std::vector<char> bytes;
    if (!platform::ReadWholeFile(source, bytes)) {
        context.screen.Error("cannot read the settings to write: " + Narrow(source));
        return kExitSetUp;
    }
    context.screen.Note("writes " + Bytes(bytes.size()) + " of settings from " + Narrow(source));
    hostobj::HostPhoneIdentifier identifier;
    IdentifyForOperation(context, identifier);
    hostobj::HostBinary data(bytes);
    context.screen.Document()["settings_bytes"] = bytes.size();
    return RunOperation(context, "WriteSettings", "result", [&](IString* error) {
        return context.session.Main().WriteSettings(kCallerId, connection.c_str(), &identifier, &data, error);
    });
}

// The options live in a shared pointer because the parser writes into them after this function has
// returned, and the command reads them later still. The other two set-ups do the same.
Runner SetUpUpdate(CLI::App& sub) {
    auto options = std::make_shared<UpdateOptions>();
    sub.add_option("--firmware", options->firmwareId, "the firmware id to flash; the first one offered without it");
    sub.add_flag("--refurbish", options->refurbish, "a refurbish run");
    return Reading(options, UpdateCommand);
}

Runner SetUpRestore(CLI::App& sub) {
    auto options = std::make_shared<RestoreOptions>();
    // Not a required option: without it the id stays empty and RestoreCommand passes the empty
    // text on to the module.
    sub.add_option("--backup-id", options->backupId, "the backup to restore");
    return Reading(options, RestoreCommand);
}

Runner SetUpSettingsWrite(CLI::App& sub) {
    auto options = std::make_shared<SettingsWriteOptions>();
    // The transform makes the path absolute while parsing, so the command and the file check below
    // see the same full path.
    sub.add_option("--file", options->settingsFile, "the settings to write; the sample default values without it")
        ->transform(AbsolutePath);
    // This runner also carries a check of the input file. The lambda captures the shared pointer
    // by value, which keeps the options alive and lets it see the parsed path and not the empty
    // one of set-up time.
    return {Reading(options, SettingsWriteCommand), [options] { return InputFileProblem(options->settingsFile); }};
}

}  // namespace rvx::console
