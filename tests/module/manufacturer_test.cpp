// The main manufacturer interface without phones: user check, session and
// locale, model catalogue, connections, and the no-product path of every
// phone operation.
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "deployment/password_hash.h"
#include "module/core/manufacturer.h"
#include "module/core/product_factory.h"
#include "module/core/user_check.h"
#include "tests/module/module_fixture.h"

namespace rvx::moduletest {
namespace {

using hostobj::HostBinary;
using hostobj::HostPhoneIdentifier;
using hostobj::HostPhoneInformation;
using hostobj::HostSessionParameters;
using hostobj::HostString;
using hostobj::HostStringList;
using hostobj::HostUpdateInformation;

// Tests the main interface with no phone attached, through an object made by the export and kept
// in object_ until TearDown deletes it. What the object accepts, says and lists depends on files
// in the module folder, so a test that needs other settings, locales or pictures writes them to a
// scratch folder and calls UseModuleFolder, in most cases before Make. In the answers 0 is
// success, 101 a failed call, 1100 a refused user, and 300 or 302 a phone operation without a
// product.
class ManufacturerTest : public ModuleTest {
protected:
    // object_ holds one pointer, and that is the one TearDown deletes; to replace an object within
    // a test, use MakeAccepting, which deletes the old one first.
    CPelmManufacturer& Make() {
        object_ = static_cast<CPelmManufacturer*>(CreateManufacturerInterface(&host));
        return *object_;
    }
    void TearDown() override {
        if (object_) DeleteManufacturerInterface(object_);
        ModuleTest::TearDown();
    }
    // A fresh object (in place of the one made before) whose settings accept
    // `userName` with `password`.
    CPelmManufacturer& MakeAccepting(const std::wstring& userName, const std::wstring& password) {
        // object_ is emptied in the same step, so TearDown cannot delete the object a second time.
        if (object_) DeleteManufacturerInterface(std::exchange(object_, nullptr));
        auto hash = PasswordHash::Create(password, {1, 2, 3, 4, 5, 6, 7, 8}, 1000);
        // An ASSERT would need a function that returns void, so the code goes on after a failure
        // and tests the hash again below.
        EXPECT_TRUE(hash);
        // The count so far is the name, giving "0", "1" and so on, so no two objects of a test
        // share a folder.
        folders_.push_back(std::make_unique<ScratchFolder>(std::to_wstring(folders_.size())));
        folders_.back()->Write(L"service_module.cfg", "accepted_user_name = " + platform::WideToUtf8(userName) +
                                                          "\naccepted_password_hash = " +
                                                          platform::WideToUtf8(hash ? hash->ToText() : L"") + "\n");
        // The folder is switched before the object is made, so that the new object works with
        // these settings.
        UseModuleFolder(folders_.back()->Path());
        return Make();
    }
    CPelmManufacturer* object_ = nullptr;
    // Kept to the end of the test, because the module folder still points at the last one while
    // the object lives.
    std::vector<std::unique_ptr<ScratchFolder>> folders_;
};

// ---- CheckUser -------------------------------------------------------------

struct UserCase {
    const wchar_t* userName;
    const wchar_t* password;
    // 0 for accepted, 1100 for refused; the number is the same whether the name or the password
    // was wrong.
    int expected;
};

TEST_F(ManufacturerTest, CheckUserWithTheDefaultSettings) {
    // The name must match exactly: other case or a trailing space is refused. An empty name passes
    // but a null one does not, and a null password is not taken for the empty one.
    const UserCase cases[] = {
        {L"VaruvAzi", L"", 0}, {L"varuvazi", L"", 1100},  {L"VARUVAZI", L"", 1100}, {L"VaruvAzi", L"x", 1100},
        {L"", L"", 0},         {L"VaruvAzi ", L"", 1100}, {nullptr, L"", 1100},     {L"VaruvAzi", nullptr, 1100},
    };
    CPelmManufacturer& object = Make();
    for (const UserCase& c : cases)
        EXPECT_EQ(object.CheckUser(c.userName, c.password), c.expected)
            << (c.userName ? platform::WideToUtf8(c.userName) : "<null>");
}

TEST_F(ManufacturerTest, CheckUserWithAConfiguredUserAndPasswordHash) {
    ScratchFolder folder(L"checkuser");
    auto hash = PasswordHash::Create(L"s\u00e9cret", {1, 2, 3, 4, 5, 6, 7, 8}, 1000);
    ASSERT_TRUE(hash);
    folder.Write(L"service_module.cfg",
                 "accepted_user_name = Tech\naccepted_password_hash = " + platform::WideToUtf8(hash->ToText()) + "\n");
    UseModuleFolder(folder.Path());
    CPelmManufacturer& object = Make();
    EXPECT_EQ(object.CheckUser(L"Tech", L"s\u00e9cret"), 0);
    // The accent counts: the password is not reduced to plain letters before it is hashed.
    EXPECT_EQ(object.CheckUser(L"Tech", L"secret"), 1100);
    EXPECT_EQ(object.CheckUser(L"Tech", L""), 1100);
    // The configured name takes the place of the default one, which is now refused even with the
    // right password.
    EXPECT_EQ(object.CheckUser(L"VaruvAzi", L"s\u00e9cret"), 1100);
    // An empty name passes the name step; the password is still checked.
    EXPECT_EQ(object.CheckUser(L"", L"s\u00e9cret"), 0);
    EXPECT_EQ(object.CheckUser(L"", L""), 1100);
    EXPECT_EQ(object.CheckUser(L"", L"secret"), 1100);
}

TEST_F(ManufacturerTest, AnEmptyAcceptedNameAcceptsOnlyTheEmptyName) {
    ScratchFolder folder(L"emptyuser");
    // No password hash is given here, and the empty password is then the accepted one.
    folder.Write(L"service_module.cfg", "accepted_user_name =\n");
    UseModuleFolder(folder.Path());
    CPelmManufacturer& object = Make();
    EXPECT_EQ(object.CheckUser(L"", L""), 0);
    EXPECT_EQ(object.CheckUser(L"VaruvAzi", L""), 1100);
}

TEST_F(ManufacturerTest, AnUnreadablePasswordHashAcceptsNoPassword) {
    ScratchFolder folder(L"badhash");
    folder.Write(L"service_module.cfg", "accepted_password_hash = plain-text-password\n");
    UseModuleFolder(folder.Path());
    CPelmManufacturer& object = Make();
    // A hash that cannot be read must not count as no hash, which would let the empty password in.
    EXPECT_EQ(object.CheckUser(L"VaruvAzi", L""), 1100);
    // Nor is the text in the settings taken as the password itself.
    EXPECT_EQ(object.CheckUser(L"VaruvAzi", L"plain-text-password"), 1100);
}

// Builds a text from bare numbers, since a literal cannot name a lone surrogate. Each number
// becomes one wchar_t, so one above 0xFFFF survives only where wchar_t has 4 bytes.
std::wstring Wide(std::initializer_list<std::uint32_t> units) {
    std::wstring text;
    for (std::uint32_t unit : units) text += static_cast<wchar_t>(unit);
    return text;
}

// Each lone surrogate would reach the hash as U+FFFD: none passes for a
// password that holds U+FFFD, nor (with 4-byte wide characters) a value no
// character has.
TEST_F(ManufacturerTest, CheckUserRefusesTextsThatAreNotWellFormedUnicode) {
    CPelmManufacturer& object = MakeAccepting(L"Tech", L"pw\ufffd");
    // The four refused units are the first and last high surrogate (D800, DBFF) and the first and
    // last low one (DC00, DFFF).
    std::vector<std::pair<std::wstring, int>> cases = {
        {L"pw\ufffd", 0},
        {Wide({'p', 'w', 0xD800}), 1100},
        {Wide({'p', 'w', 0xDBFF}), 1100},
        {Wide({'p', 'w', 0xDC00}), 1100},
        {Wide({'p', 'w', 0xDFFF}), 1100},
    };
    // 0x110000 is one past the last Unicode character, U+10FFFF. Cut to 2 bytes it would be 0 and
    // end the text after "pw", so the row makes sense only with 4-byte wide characters.
    if (sizeof(wchar_t) == 4) cases.push_back({Wide({'p', 'w', 0x110000}), 1100});
    for (const auto& [password, expected] : cases) {
        EXPECT_EQ(object.CheckUser(L"Tech", password.c_str()), expected) << platform::WideToUtf8(password);
        // The empty name passes the name step, so here the answer rests on the password alone.
        EXPECT_EQ(object.CheckUser(L"", password.c_str()), expected) << platform::WideToUtf8(password);
    }
}

// The user name and the password are taken up to kMaxUserTextCharacters
// Unicode characters (a surrogate pair is one); a longer one is refused even
// when it is the accepted one.
TEST_F(ManufacturerTest, CheckUserRefusesAUserNameOrPasswordOverTheBound) {
    // One character, but two wchar_t where these have 2 bytes. The text at the bound is then twice
    // kMaxUserTextCharacters units long and must still pass, so counting units would fail here.
    const std::wstring pair = L"\U0001F600";
    auto repeated = [](const std::wstring& text, std::size_t times) {
        std::wstring out;
        for (std::size_t i = 0; i < times; ++i) out += text;
        return out;
    };
    const struct {
        const char* what;
        std::wstring text;
        int expected;
        bool asUserName;  // the settings file holds ISO-8859-1 names only
    } cases[] = {
        {"at the bound", repeated(L"a", kMaxUserTextCharacters), 0, true},
        {"one over", repeated(L"a", kMaxUserTextCharacters + 1), 1100, true},
        {"pairs at the bound", repeated(pair, kMaxUserTextCharacters), 0, false},
        {"pairs one over", repeated(pair, kMaxUserTextCharacters + 1), 1100, false},
    };
    for (const auto& c : cases) {
        // Making a hash has no such bound, as MakeAccepting expects one for the longer text too;
        // the refusal comes from CheckUser.
        EXPECT_EQ(MakeAccepting(L"Tech", c.text).CheckUser(L"Tech", c.text.c_str()), c.expected)
            << "password " << c.what;
        if (c.asUserName) {
            EXPECT_EQ(MakeAccepting(c.text, L"pw").CheckUser(c.text.c_str(), L"pw"), c.expected) << "name " << c.what;
        }
    }
}

// ---- Initialize and the locale ------------------------------------------------

TEST_F(ManufacturerTest, InitializeWithoutFolderChangesNothing) {
    CPelmManufacturer& object = Make();
    HostSessionParameters session(L"AT", L"de");
    EXPECT_EQ(object.Initialize(&session, nullptr), 101);
    EXPECT_EQ(object.WorkingFolder(), L"");
    // The session was given but is not copied when the folder is missing.
    EXPECT_STREQ(object.SessionParameters().GetLanguage(), L"");
    // The English texts are in place from creation, before any Initialize has succeeded.
    EXPECT_EQ(object.LocaleTable().GetOrKey(L"ACTIVITY_CUSTOM1_STR"), L"Reading phone settings");
}

TEST_F(ManufacturerTest, InitializeWithoutSessionStoresTheFolder) {
    CPelmManufacturer& object = Make();
    // 101 does not mean that nothing changed: the folder is taken over even though the session is
    // missing.
    EXPECT_EQ(object.Initialize(nullptr, L"C:\\work"), 101);
    EXPECT_EQ(object.WorkingFolder(), L"C:\\work");
}

TEST_F(ManufacturerTest, InitializeCopiesTheSessionAndItsProxy) {
    CPelmManufacturer& object = Make();
    HostSessionParameters session(L"AT", L"de", 42);
    session.SetExtraText1(L"one");
    for (int i = 1; i <= 5; ++i) session.Proxy().SetProxyText(i, L"proxy" + std::to_wstring(i));
    ASSERT_EQ(object.Initialize(&session, L"folder"), 0);

    // A reference to the object's own session, so the checks after the second Initialize see the
    // new values through it.
    CSessionParameters& copy = object.SessionParameters();
    EXPECT_STREQ(copy.GetCountry(), L"AT");
    EXPECT_EQ(copy.GetNumber(), 42);
    EXPECT_STREQ(copy.GetExtraText1(), L"one");
    // The object must hold proxy settings of its own; a pointer to the host's would hang once the
    // host's session is gone.
    ASSERT_NE(copy.GetProxySettings(), &session.Proxy());
    EXPECT_STREQ(copy.GetProxySettings()->GetProxyText5(), L"proxy5");

    HostSessionParameters other(L"US", L"en", 7);
    ASSERT_EQ(object.Initialize(&other, L"second"), 0);
    EXPECT_STREQ(copy.GetCountry(), L"US");
    // The second session has no proxy texts, and "proxy1" from the first must not linger: the copy
    // replaces, it does not merge.
    EXPECT_STREQ(copy.GetProxySettings()->GetProxyText1(), L"");
    EXPECT_EQ(object.WorkingFolder(), L"second");
}

struct LocaleCase {
    const wchar_t* language;
    const wchar_t* country;
    const wchar_t* expectedText;  // of ACTIVITY_CUSTOM1_STR
};

TEST_F(ManufacturerTest, InitializeSelectsTheLocaleOrFallsBackToEnglish) {
    // Language and country make up the file name, so de and AT give locales.de_AT. Where there is
    // no such file, as for CH, or the name is refused, the English texts are loaded and Initialize
    // still answers 0.
    const LocaleCase cases[] = {
        {L"de", L"AT", L"Telefoneinstellungen werden gelesen"},
        {L"de", L"CH", L"Reading phone settings"},
        {L"..", L"de_AT", L"Reading phone settings"},  // "locales..._de_AT" would leave no folder, but is refused
        {L"x/../locales.de", L"AT", L"Reading phone settings"},  // a path out of the folder
        {L"C:", L"AT", L"Reading phone settings"},
    };
    // One object serves all rows, so the second row also shows that English replaces the German
    // table of the first.
    CPelmManufacturer& object = Make();
    for (const LocaleCase& c : cases) {
        // The session takes the country first, the other way round from the table.
        HostSessionParameters session(c.country, c.language);
        EXPECT_EQ(object.Initialize(&session, L"f"), 0);
        EXPECT_EQ(object.LocaleTable().GetOrKey(L"ACTIVITY_CUSTOM1_STR"), c.expectedText)
            << platform::WideToUtf8(c.language) << " " << platform::WideToUtf8(c.country);
    }
}

TEST_F(ManufacturerTest, GermanTextsKeepTheirLatin1Characters) {
    CPelmManufacturer& object = Make();
    HostSessionParameters session(L"AT", L"de");
    ASSERT_EQ(object.Initialize(&session, L"f"), 0);
    // The key is itself an English phrase, dots included, and must be matched exactly as written.
    EXPECT_EQ(object.LocaleTable().GetOrKey(L"Checking Phone State......"), L"Telefonstatus wird gepr\u00fcft ...");
}

TEST_F(ManufacturerTest, WithoutLocaleFilesInitializeFailsAndTheTableStays) {
    ScratchFolder folder(L"nolocale");
    UseModuleFolder(folder.Path());
    CPelmManufacturer& object = Make();
    // The object can be made without a locale file; its table is just empty.
    EXPECT_EQ(object.LocaleTable().Size(), 0u);
    // A text that is not in the table comes back as its own key, so callers always get something
    // to show.
    EXPECT_EQ(object.LocaleTable().GetOrKey(L"ACTIVITY_CUSTOM1_STR"), L"ACTIVITY_CUSTOM1_STR");

    HostSessionParameters session(L"AT", L"de");
    EXPECT_EQ(object.Initialize(&session, L"f"), 101);

    // A German session is content with the English file alone.
    folder.Write(L"locales.en", "ACTIVITY_CUSTOM1_STR = first\n");
    EXPECT_EQ(object.Initialize(&session, L"f"), 0);
    platform::RemoveFile(folder / L"locales.en");
    EXPECT_EQ(object.Initialize(&session, L"f"), 101);
    // A failed load keeps the earlier table instead of leaving an empty one.
    EXPECT_EQ(object.LocaleTable().GetOrKey(L"ACTIVITY_CUSTOM1_STR"), L"first");
}

TEST_F(ManufacturerTest, AGarbledLocaleFileStillLoadsWhatItCanAndNothingBreaks) {
    ScratchFolder folder(L"garbled");
    std::string garbage;
    // 131 is odd, so the values run through all 256 bytes before they repeat: 7, 138, 13 and so
    // on, 16 rounds in all. Zero bytes and line ends are among them.
    for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 131 + 7) % 256);
    // The line break ahead of the good entry keeps it apart from whatever the garbage ends with.
    folder.Write(L"locales.en", garbage + "\nACTIVITY_CUSTOM2_STR = still here\n");
    UseModuleFolder(folder.Path());
    CPelmManufacturer& object = Make();
    HostSessionParameters session(L"AT", L"de");
    EXPECT_EQ(object.Initialize(&session, L"f"), 0);
    EXPECT_EQ(object.LocaleTable().GetOrKey(L"ACTIVITY_CUSTOM2_STR"), L"still here");
}

// ---- Model catalogue ------------------------------------------------------------

TEST_F(ManufacturerTest, GetAllModelsListsTheFourModelsWithDevicesFlagsAndPictures) {
    CPelmManufacturer& object = Make();
    hostobj::HostModelList models;
    HostString error;
    ASSERT_EQ(object.GetAllModels(L"caller", &models, &error), 0);

    // Names and pictures go by the same index and in the order of the catalogue; the picture is
    // named after the code in brackets, so "C21-1(QH-103)" has QH-103.png.
    const wchar_t* names[] = {L"Orvel M10(QH-101)", L"Orvel M10i(QH-102)", L"C21-1(QH-103)", L"X21-0(QH-104)"};
    const wchar_t* pictures[] = {L"QH-101.png", L"QH-102.png", L"QH-103.png", L"QH-104.png"};
    ASSERT_EQ(models.Size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        hostobj::HostModelEntry& entry = *models.At(i);
        EXPECT_EQ(entry.ModelName(), names[i]);
        EXPECT_EQ(entry.ConnectionDevices().Items(), std::vector<std::wstring>{L"LC-201"});
        auto& flags = entry.Functions();
        // Flag 1 must not be set at all, while flags 2 to 6 are set exactly once each.
        EXPECT_FALSE(flags.Calls().Called(L"SetSupportFlag1"));
        for (int flag : {2, 3, 4, 5, 6})
            EXPECT_EQ(flags.Calls().CountOf(L"SetSupportFlag" + std::to_wstring(flag)), 1u);
        EXPECT_EQ(flags.GetSupportFlag6(), 1);
        std::vector<char> expected;
        // The picture handed to the host must equal the file in the module folder byte for byte.
        ASSERT_TRUE(platform::ReadWholeFile(platform::ModuleFolder() + pictures[i], expected));
        EXPECT_EQ(entry.Image(), expected);
    }
}

TEST_F(ManufacturerTest, GetAllModelsWithoutPicturesStillListsEveryModel) {
    ScratchFolder folder(L"nopictures");
    UseModuleFolder(folder.Path());
    CPelmManufacturer& object = Make();
    hostobj::HostModelList models;
    ASSERT_EQ(object.GetAllModels(L"caller", &models, nullptr), 0);
    ASSERT_EQ(models.Size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(models.At(i)->Image().empty());
        // The image is still set, only with no bytes, so the host gets the same calls for a model
        // without a picture.
        EXPECT_TRUE(models.At(i)->Calls().Called(L"SetModelImage"));
    }
}

TEST_F(ManufacturerTest, GetAllModelsFailures) {
    CPelmManufacturer& object = Make();
    HostString error;
    EXPECT_EQ(object.GetAllModels(L"c", nullptr, &error), 101);
    EXPECT_EQ(error.Text(), L"Get all models failed");
    EXPECT_EQ(object.GetAllModels(L"c", nullptr, nullptr), 101);

    hostobj::HostModelList models;
    // The list takes two entries and then fails. GetAllModels gives up with 101, and the two
    // already added stay with the host.
    models.FailAfter(2);
    EXPECT_EQ(object.GetAllModels(L"c", &models, &error), 101);
    EXPECT_EQ(models.Size(), 2u);
}

TEST_F(ManufacturerTest, ReadModelImageReadsTheWholeFileInBlocks) {
    ScratchFolder folder(L"picture");
    std::string bytes(2500, '\0');
    // 7 is odd, so every byte value turns up, zero included; a read that stops at a zero byte or
    // changes line ends would not give the same 2500 bytes.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    folder.Write(L"QH-103.png", bytes);
    UseModuleFolder(folder.Path());
    // Starts with content, to show that a read replaces what was there.
    std::vector<char> picture{'x'};
    EXPECT_TRUE(ModuleRuntime::Instance().Factory().ReadModelImage(L"C21-1(QH-103)", picture));
    EXPECT_EQ(std::string(picture.begin(), picture.end()), bytes);
    // The name must match exactly, so the trailing space makes it unknown; the picture read before
    // is cleared as well.
    EXPECT_FALSE(ModuleRuntime::Instance().Factory().ReadModelImage(L"C21-1(QH-103) ", picture));
    EXPECT_TRUE(picture.empty());
    folder.Write(L"QH-104.png", "");
    // An empty file counts as no picture.
    EXPECT_FALSE(ModuleRuntime::Instance().Factory().ReadModelImage(L"X21-0(QH-104)", picture));
}

// ---- Connections -------------------------------------------------------------------

TEST_F(ManufacturerTest, GetConnectionsListsEightFreeSlotsAndAlertsEach) {
    CPelmManufacturer& object = Make();
    testhost::ConnectionListRecorder list;
    ASSERT_EQ(object.GetConnections(L"c", &list, nullptr), 0);
    auto records = list.Connections().Items();
    ASSERT_EQ(records.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        // Slots are numbered from 65, so i = 0 is "USB 65" and i = 7 is "USB 72".
        EXPECT_EQ(records[i].id, L"USB " + std::to_wstring(65 + i));
        EXPECT_EQ(records[i].state, 0);
        EXPECT_EQ(records[i].name, L"");
    }

    testhost::AlertRecorder alerts;
    SetConnectionAlertInterface(&alerts);
    testhost::ConnectionListRecorder second;
    // The same call now also sends one alert for each slot, free ones included, because a sink is
    // registered.
    ASSERT_EQ(object.GetConnections(L"c", &second, nullptr), 0);
    auto sent = alerts.Alerts().Items();
    ASSERT_EQ(sent.size(), 8u);
    for (const auto& alert : sent) EXPECT_EQ(alert.text, L"Not yet");

    HostString error;
    EXPECT_EQ(object.GetConnections(L"c", nullptr, &error), 101);
    EXPECT_EQ(error.Text(), L"Get connections failed");
}

// ---- Phone operations without a product --------------------------------------------------

TEST_F(ManufacturerTest, EveryPhoneOperationWithoutAPhoneAnswersNoProduct) {
    CPelmManufacturer& object = Make();
    HostPhoneIdentifier id;
    HostString error, backupId;
    HostBinary a, b;
    HostStringList list;
    HostUpdateInformation update;
    HostPhoneInformation info;
    // Set to -1, which the checks after the loop use to tell that no operation wrote them.
    int first = -1, second = -1, filled = -1, status = -1;
    // In place before the first call, since the counts below cover the whole loop.
    platform::DebugCapture debug;

    // The first and last slot, the numbers just outside them, and two texts that name no slot:
    // each gets the same answers.
    for (const wchar_t* connection : {L"USB 65", L"USB 72", L"USB 64", L"USB 73", L"", L"COM1"}) {
        EXPECT_EQ(object.GetPhoneInfo(L"c", connection, 1, &info, &filled, &update, &error), 302);
        EXPECT_EQ(object.GetPhoneStatus(L"c", connection, &id, &first, &second, &error), 302);
        EXPECT_EQ(object.GetFirmwareUpdateInfo(L"c", connection, L"m", &update, nullptr), 302);
        EXPECT_EQ(object.PhoneSelfTest(L"c", connection, &status, &a, &error), 302);
        EXPECT_EQ(object.BackupUserData(L"c", connection, &id, 0, nullptr, &list, &backupId, &error), 302);
        EXPECT_EQ(object.RestoreUserData(L"c", connection, &id, L"x", nullptr, &list, &error), 302);
        EXPECT_EQ(object.UpdatePhone(L"c", connection, &id, 0, L"", 1, 0, L"FwID1", L"", &error), 302);
        // This one answers 300 where the others answer 302.
        EXPECT_EQ(object.GetSettingsDefinitions(L"c", connection, &id, 1, &a, &b, &error), 300);
        EXPECT_EQ(object.GetSettingsDefaultValues(L"c", connection, &id, 0, &b, &error), 302);
        EXPECT_EQ(object.WriteSettings(L"c", connection, &id, &a, &error), 302);
    }
    EXPECT_EQ(first, -1);
    EXPECT_EQ(second, -1);
    EXPECT_EQ(filled, -1);
    EXPECT_TRUE(host.Reports().Items().empty());
    // GetPhoneInfo sets the model even without a phone, to an empty text, once for each of the six
    // connections.
    EXPECT_EQ(info.Calls().CountOf(L"SetPhoneModel"), 6u);
    EXPECT_STREQ(info.GetPhoneModel(), L"");
    EXPECT_EQ(debug.Count(L"[ServiceModule00006]\r\nCPelmManufacturer::BackupUserData Start\r\n"), 6u);
    // No phone was ever seen: the model name is never asked for.
    EXPECT_EQ(debug.Count(L"[ServiceModule00006]Unknown Port ID!"), 0u);
    // The lookup did start and its output was captured, so the zero above is a real result.
    EXPECT_GT(debug.Count(L"[ServiceModule00006]GetModelName Start!"), 0u);
}

TEST_F(ManufacturerTest, NullTextsAndObjectsNeverCrashAPhoneOperation) {
    CPelmManufacturer& object = Make();
    // A null connection is answered like one without a phone, and null outputs are passed over.
    EXPECT_EQ(object.GetPhoneInfo(nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr), 302);
    EXPECT_EQ(object.GetPhoneStatus(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 302);
    EXPECT_EQ(object.BackupUserData(nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr), 302);
    EXPECT_EQ(object.UpdatePhone(nullptr, nullptr, nullptr, 0, nullptr, 0, 0, nullptr, nullptr, nullptr), 302);
    EXPECT_EQ(object.GetSettingsDefinitions(nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr), 300);
    EXPECT_EQ(object.Initialize(nullptr, nullptr), 101);
}

}  // namespace
}  // namespace rvx::moduletest
