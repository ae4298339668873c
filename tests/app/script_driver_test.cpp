// The automation driver's contract for bad scripts and failed checks: exit codes and messages.
#include <gtest/gtest.h>

#include <sstream>

#include "app/automation/online_commands.h"
#include "app/automation/script_driver.h"
#include "platform/headless/temporary_folder.h"

namespace {

// One script with the outcome it must have. Exit code 0 means that the checks held, 1 that a check
// failed and 2 that the script could not be carried out. The name becomes part of the test name,
// so it must be unique and hold only letters and digits.
struct DriverCase {
    const char* name;
    std::string script;
    int exitCode;
    // Expected in standard error (exit 2) or standard output (exit 0 or 1).
    std::string message;
};

// gtest finds this through argument-dependent lookup and prints the name in its messages; without
// it the struct would be dumped as raw bytes.
void PrintTo(const DriverCase& c, std::ostream* os) {
    *os << c.name;
}

class ScriptDriverContract : public ::testing::TestWithParam<DriverCase> {};

TEST_P(ScriptDriverContract, ExitsAndReportsAsDocumented) {
    const DriverCase& c = GetParam();
    Orbelle::AppOptions options;
    options.headless = true;
    // Content, seed and clock are fixed so that the pack ids, board sizes and texts in the cases
    // stay the same from run to run. Each case also gets a data folder of its own.
    options.contentDir = std::string(ORBELLE_SOURCE_DIR) + "/tests/scenarios/content";
    options.seed = 1;
    options.now = "2026-12-23T10:00:00Z";
    Engine::TemporaryFolder data;
    std::ostringstream out, err;
    Orbelle::Automation::ScriptDriver driver(options, data.Path(), out, err);
    EXPECT_EQ(driver.Run(c.script), c.exitCode) << "out: " << out.str() << "\nerr: " << err.str();
    // Binding the string returned by str() to a const reference keeps it alive to the end of the
    // test.
    const std::string& stream = c.exitCode == 2 ? err.str() : out.str();
    EXPECT_NE(stream.find(c.message), std::string::npos) << stream;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptDriverContract,
    ::testing::Values(
        DriverCase{"UnknownCommand", "frames 1\njump 3\n", 2, "error 2: unknown command 'jump'"},
        DriverCase{"BadNumber", "frames x\n", 2, "error 1: bad frame count 'x'"},
        DriverCase{"NegativeWait", "wait -1\n", 2, "error 1: bad duration"},
        DriverCase{"WaitTooLong", "wait 1e300\n", 2, "error 1: bad duration"},
        DriverCase{"PointerFarOff", "down 1e300 0\n", 2, "error 1: bad x '1e300'"},
        DriverCase{"PointerFarBelow", "drag 0 -1e39\n", 2, "error 1: bad y '-1e39'"},
        DriverCase{"PointerNotANumber", "up 5 nan\n", 2, "error 1: bad y 'nan'"},
        DriverCase{"UnknownId", "# a comment\n\ntap main/nothing\n", 2,
                   "error 3: unknown automation id 'main/nothing'"},
        DriverCase{"UnclosedQuote", "expect text main/playButton \"PLAY\n", 2,
                   "error 1: unclosed quote"},
        DriverCase{"BlockWithoutEnd", "start starter 0\nexpect board\nAaA\n", 2,
                   "the block has no closing 'end'"},
        DriverCase{"CellOutsideBoard", "start starter 0\ncell down 5 0\n", 2,
                   "error 2: cell 5 0 is outside the 2x3 board"},
        DriverCase{"UnknownPack", "start nowhere 0\n", 2, "error 1: unknown pack id 'nowhere'"},
        DriverCase{"FailedCheck", "expect screen game\nframes 1\n", 1,
                   "FAIL 1: expected screen game, got screen main"},
        DriverCase{
            "FailedTextCheck", "start starter 0\nexpect text game/lineAmountText \"1/2\"\n", 1,
            "FAIL 2: expected text game/lineAmountText 1/2, got text game/lineAmountText 0/2"},
        DriverCase{"EventConsumedOnce",
                   "start starter 0\nexpect event LevelStarted\nexpect event LevelStarted\n", 1,
                   "FAIL 3: expected event LevelStarted"},
        DriverCase{"AllChecksHold", "expect screen main\nexpect popups -\nprint screen\n", 0,
                   "screen main\n"},
        DriverCase{"NetUsage", "net sideways\n", 2, "error 1: usage: net off|on|delay"},
        DriverCase{"NetFailBadStatus", "net fail /x 42\n", 2, "error 1: bad status '42'"},
        DriverCase{"ElapseTooFar", "elapse 1e13\n", 2, "error 1: bad duration '1e13'"},
        DriverCase{"ClockTooFar", "clock +1e13\n", 2, "error 1: bad clock step '+1e13'"},
        DriverCase{"GrantUnknownCurrency", "server grant XP 5\n", 2, "error 1: server grant:"},
        DriverCase{"SettleLimit", "net delay 40\nrestart\n", 2,
                   "error 2: the game could not start again: requests still waiting"},
        DriverCase{"NoAccountBeforeLogin",
                   "net off\nserver device fresh\nkill\nserver grant LC 1\n", 2,
                   "error 4: the device fresh has no account yet"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The embedded backend's commands are refused against a running server.
TEST(ScriptDriverRemote, ServerCommandsNeedTheEmbeddedBackend) {
    // Each command gets a driver of its own: in one joint script a single refusal would be enough
    // to pass.
    for (const std::string script : {"print server\n", "server device other\n",
                                     "server grant LC 5\n", "server news \"a\" \"b\"\n"}) {
        Orbelle::AppOptions options;
        options.headless = true;
        options.seed = 1;
        options.now = "2026-12-23T10:00:00Z";
        // Nothing listens there: the start-up login fails at once and the script goes on.
        options.backend = "http://127.0.0.1:9";
        Engine::TemporaryFolder data;
        std::ostringstream out, err;
        Orbelle::Automation::ScriptDriver driver(options, data.Path(), out, err);
        EXPECT_EQ(driver.Run(script), 2) << script;
        EXPECT_NE(err.str().find("needs the embedded backend"), std::string::npos) << err.str();
    }
}

TEST(ScriptDriverOnline, PrintNetShowsTheBackendAsAPlaceholderAndMasksSecrets) {
    using Orbelle::Automation::OnlineCommands;
    const std::string base = "http://127.0.0.1:4100";
    struct Case {
        std::string url;
        std::string shown;
    };
    // The backend's address is replaced only where a slash or the end of the URL follows it: port
    // 41001 begins with the same text as 4100 and stays. Query values are masked by key, letter
    // case aside and with %5F read as an underscore, while the key keeps its spelling. The
    // client_id, the scope and the fragment stay readable, and a code key without an equals sign
    // has no value to mask.
    const Case cases[] = {
        {base + "/Client/LoginWithCustomID", "<backend>/Client/LoginWithCustomID"},
        {base, "<backend>"},
        {"http://127.0.0.1:41001/Client/X", "http://127.0.0.1:41001/Client/X"},
        {"https://z.example/authorize?client_id=c&code_challenge=abc&state=s1&scope=user",
         "https://z.example/authorize?client_id=c&code_challenge=***&state=***&scope=user"},
        {"https://z.example/cb?CODE=x&Code%5Fverifier=y#frag",
         "https://z.example/cb?CODE=***&Code%5Fverifier=***#frag"},
        {"https://z.example/cb?code", "https://z.example/cb?code"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OnlineCommands::DisplayedUrl(c.url, base), c.shown) << c.url;
    }
}

}  // namespace
