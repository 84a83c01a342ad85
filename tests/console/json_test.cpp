// The --json document of the commands a host developer scripts against.
#include <gtest/gtest.h>

#include "tests/console/console_run.h"

namespace rvx::console::test {
namespace {

// Checks the result object that the tests below share. The expectations are not fatal, so a wrong
// value still lets the caller's later checks run, but at() throws on a missing key and that ends
// the test.
void ExpectSuccess(const Json& result) {
    EXPECT_EQ(result.at("code"), 0) << result.dump();
    EXPECT_EQ(result.at("meaning"), "success");
    EXPECT_TRUE(result.at("text").is_string());
}

TEST(ConsoleJson, ModelsListsTheCatalogueWithPicturesAndFlags) {
    ConsoleRun run = RunConsoleWith(Fast({"--json", "models"}));
    // Stops here on failure, since Document() parses all of standard output and throws when it is
    // not JSON.
    ASSERT_EQ(run.status, kExitSuccess) << run.err;
    Json document = run.Document();
    EXPECT_EQ(document.at("command"), "models");
    ExpectSuccess(document.at("result"));
    const Json& models = document.at("models");
    // Fatal because models[0] below is not range-checked.
    ASSERT_EQ(models.size(), 4u);
    EXPECT_EQ(models[0].at("name"), "Orvel M10(QH-101)");
    for (const Json& model : models) {
        EXPECT_GT(model.at("picture_bytes").get<int>(), 0) << model.dump();
        EXPECT_TRUE(model.at("connection_devices").is_array());
        EXPECT_EQ(model.at("functions").size(), 6u);
    }
}

TEST(ConsoleJson, ConnectionsGivesTheEightSlotsWithTheLabsThreePhones) {
    ConsoleRun run = RunConsoleWith(Fast({"--json", "connections"}));
    ASSERT_EQ(run.status, kExitSuccess) << run.err;
    Json document = run.Document();
    ExpectSuccess(document.at("result"));
    const Json& slots = document.at("connections");
    ASSERT_EQ(slots.size(), 8u);
    // Ids run from USB 65 (i = 0) to USB 72 (i = 7). State 1 is expected for i = 0 to 2, so USB 67
    // counts as connected here even though info on it answers 302.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(slots[i].at("id"), "USB " + std::to_string(65 + i));
        EXPECT_EQ(slots[i].at("state"), i < 3 ? 1 : 0) << slots[i].dump();
    }
    EXPECT_EQ(slots[0].at("name"), "Orvel USB Serial Port (COM11)");
}

TEST(ConsoleJson, InfoDescribesTheFirstPhoneWithItsOffersAndStatus) {
    // No slot is named, so the console picks one itself; the test expects USB 65.
    ConsoleRun run = RunConsoleWith(Fast({"--json", "info"}));
    ASSERT_EQ(run.status, kExitSuccess) << run.err;
    Json document = run.Document();
    EXPECT_EQ(document.at("connection"), "USB 65");
    ExpectSuccess(document.at("result"));
    const Json& phone = document.at("phone");
    EXPECT_EQ(phone.at("model"), "Orvel M10(QH-101)");
    EXPECT_EQ(phone.at("imei").get<std::string>().size(), 15u);
    EXPECT_EQ(phone.at("software_version"), "10.1.1");
    EXPECT_EQ(phone.at("product_code"), "059A001");
    EXPECT_GT(phone.at("picture_bytes").get<int>(), 0);
    EXPECT_EQ(document.at("update_info_filled"), 1);
    const Json& offers = document.at("update").at("offers");
    // An empty list must end the test before offers[0] is read in the loop.
    ASSERT_FALSE(offers.empty());
    for (const char* key : {"id", "name", "variant", "description"}) EXPECT_TRUE(offers[0].at(key).is_string()) << key;
    ExpectSuccess(document.at("status_result"));
    EXPECT_TRUE(document.at("status").at("first").is_number());
}

TEST(ConsoleJson, InfoOnTheUnsupportedPhoneAnswers302) {
    ConsoleRun run = RunConsoleWith(Fast({"--json", "info", "USB 67"}));
    // Not fatal, as a failed operation still has to leave a parsable document that carries its
    // code and connection.
    EXPECT_EQ(run.status, kExitOperationFailed);
    Json document = run.Document();
    EXPECT_EQ(document.at("result").at("code"), 302);
    EXPECT_EQ(document.at("connection"), "USB 67");
}

TEST(ConsoleJson, SelfTestGivesEachTestsOutcomeAndTheResultFileWithProgressOnStandardError) {
    ConsoleRun run = RunConsoleWith(Fast({"--json", "selftest", "66"}));
    ASSERT_EQ(run.status, kExitSuccess) << run.err;
    Json document = run.Document();
    ExpectSuccess(document.at("result"));
    EXPECT_EQ(document.at("status"), 1);
    const Json& tests = document.at("tests");
    ASSERT_EQ(tests.size(), 7u);  // the C21-1 runs every test
    EXPECT_EQ(tests[0].at("name"), "SELF_TEST_START");
    EXPECT_TRUE(tests[0].at("outcome").is_string());
    // The field holds the XML text itself rather than a path, so an element is searched for in it.
    EXPECT_NE(document.at("result_file").get<std::string>().find("<test_setting>"), std::string::npos);

    // Progress arrives as JSON lines on standard error, which leaves standard output a single
    // document. The last event has to be a progress report at 100: at("progress") throws if an
    // event of another kind comes last.
    std::vector<Json> events = run.ErrorEvents();
    ASSERT_FALSE(events.empty()) << run.err;
    const Json& last = events.back().at("progress");
    EXPECT_EQ(last.at("operation"), "PhoneSelfTest");
    EXPECT_EQ(last.at("value1"), 100);
    EXPECT_TRUE(last.at("text").is_string());
}

}  // namespace
}  // namespace rvx::console::test
