// The operator's admin commands: usage errors before any store is touched, and what each command
// does to the store and prints.
#include <sstream>

#include "backend/admin_commands.h"
#include "backend/sqlite_store.h"
#include "server_fixture.h"

namespace BackendTest {
namespace {

using Words = std::vector<std::string>;

// ParseAdminCommand gets only the words and no store, so these errors cannot depend on stored
// data. Each case must throw AdminUsageError with the given fragment in its text; an exception of
// an unrelated type would escape the catch and fail the test.
TEST(AdminCommands, BadUsageNamesWhatIsWrong) {
    struct Case {
        Words words;
        const char* message;
    };
    // A key starting with "internal." must be a known limit with a whole number as its value,
    // while the next test sets the key "limitation" to free text. An amount must be a whole number
    // above zero: "-5", "5x" and "0" are all refused.
    const Case cases[] = {
        {{"title-data", "set", "k"}, "title-data set KEY VALUE"},
        {{"title-data", "set", "", "v"}, "non-empty KEY"},
        {{"title-data", "set", "internal.nothing", "5"}, "not a limit"},
        {{"title-data", "set", "internal.referralWindowDays", "soon"}, "not a whole number"},
        {{"title-data", "drop"}, "unknown command"},
        {{"news", "add", "only a title"}, "news add"},
        {{"accounts", "show"}, "accounts show ID"},
        {{"payouts", "list", "A", "B"}, "payouts list [ID]"},
        {{"grant", "ID", "GC", "5"}, "LC or PT"},
        {{"grant", "ID", "LC", "-5"}, "AMOUNT"},
        {{"grant", "ID", "LC", "5x"}, "AMOUNT"},
        {{"grant", "ID", "LC", "0"}, "AMOUNT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words[0] + " " + c.message);
        try {
            Backend::ParseAdminCommand(c.words);
            // Reached only when the parser accepted the words. It records a failure without
            // throwing, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const Backend::AdminUsageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// The steps share one store and build on each other: the 7 PT granted early on are the balance
// that `accounts show` prints later.
TEST(AdminCommands, EachCommandWorksOnTheStore) {
    TempFolder folder;
    Backend::SqliteStore store((folder.Path() / "admin.sqlite").string());
    Backend::LoginRecord record =
        store.FindOrCreateAccount("device-1", "00000000000000AA", kStartUnix);
    // Parses and runs one command with the clock fixed at kStartUnix, so printed times are
    // predictable. It returns the output and lets exceptions through, which the EXPECT_THROW lines
    // rely on.
    auto run = [&](const Words& words) {
        std::ostringstream out;
        Backend::RunAdminCommand(Backend::ParseAdminCommand(words), store, kStartUnix, out);
        return out.str();
    };
    run({"title-data", "set", "limitation", "true"});
    EXPECT_EQ(run({"title-data", "list"}), "limitation\ttrue\n");
    // The reply speaks of the next start, but the new value is in the store at once, as the next
    // check shows.
    EXPECT_NE(run({"title-data", "set", "internal.referralWindowDays", "14"}).find("next start"),
              std::string::npos);
    EXPECT_EQ(store.TitleData().at("internal.referralWindowDays"), "14");
    run({"news", "add", "Title", "Body"});
    ASSERT_EQ(store.LatestNews(1).size(), 1u);
    EXPECT_EQ(store.LatestNews(1)[0].timestampUnix, kStartUnix);
    EXPECT_NE(run({"grant", "00000000000000AA", "PT", "7"}).find("balance 7"), std::string::npos);
    EXPECT_EQ(run({"accounts", "show", "00000000000000AA"}),
              "id: 00000000000000AA\ncustom id: device-1\ncreated: 2025-01-15T12:00:00.000Z\n"
              "LC: 0\nPT: 7\n");
    // This id is well formed, so parsing succeeds. Only the store can tell that no such account
    // exists, hence AdminFailure and not AdminUsageError.
    EXPECT_THROW(run({"grant", "FFFFFFFFFFFFFFFF", "LC", "5"}), Backend::AdminFailure);
    EXPECT_THROW(run({"accounts", "show", "FFFFFFFFFFFFFFFF"}), Backend::AdminFailure);

    // Must come after the exact `accounts show` text above, which expects LC: 0.
    ASSERT_TRUE(store.Grant(record.account.playFabId, "LC", 1000));
    store.CashOut({record.account.playFabId, "a@b.example", "LC", 500, "2025-01-15", kStartUnix});
    std::string payouts = run({"payouts", "list", "00000000000000AA"});
    EXPECT_NE(payouts.find("00000000000000AA\tcashout\t2 "), std::string::npos) << payouts;
    EXPECT_NE(payouts.find("a@b.example"), std::string::npos);
    // Listing payouts for an unknown id prints nothing and does not fail, unlike `accounts show`.
    EXPECT_EQ(run({"payouts", "list", "FFFFFFFFFFFFFFFF"}), "");
}

// Fills the store directly with a linked account, a booked withdrawal and a sandbox record that
// share the reference ref-1, then checks how the commands print them.
TEST(AdminCommands, PayoutsListShowsWithdrawalsAndWhatTheSandboxReceived) {
    TempFolder folder;
    Backend::SqliteStore store((folder.Path() / "admin.sqlite").string());
    store.FindOrCreateAccount("device-1", "00000000000000AA", kStartUnix);
    auto run = [&](const Words& words) {
        std::ostringstream out;
        Backend::RunAdminCommand(Backend::ParseAdminCommand(words), store, kStartUnix, out);
        return out.str();
    };
    store.LinkZbd("00000000000000AA", {"zbd-user-1", "alice", "sealed", kStartUnix});
    // The withdrawal below takes 9 PT, so the account gets exactly that much first.
    ASSERT_TRUE(store.Grant("00000000000000AA", "PT", 9));
    ASSERT_EQ(store
                  .BookWithdrawal({"00000000000000AA", "zbd-user-1", "ref-1", 9, 1000, "2025-01-15",
                                   kStartUnix, 100, 100})
                  .outcome,
              Backend::WithdrawalBooking::Outcome::Booked);
    // This only adds the sandbox's record. It does not settle the withdrawal, which is still
    // listed as pending. Its 9000 msat match the booking's 9 points at 1000 each.
    store.RecordSandboxPayment({"pay-1", "ref-1", "alice", "zbd-user-1", 9000, kStartUnix});
    EXPECT_NE(run({"accounts", "show", "00000000000000AA"}).find("zbd: alice (zbd-user-1)"),
              std::string::npos);
    std::string all = run({"payouts", "list"});
    EXPECT_NE(all.find("w1\t00000000000000AA\twithdraw\t9000 msat\tzbd-user-1\t2025-01-15\t"
                       "2025-01-15T12:00:00.000Z\tpending\tref-1\n"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("zbd-sandbox\tpay-1\treceived\t9000 msat\talice (zbd-user-1)"),
              std::string::npos)
        << all;
    // One account's list has its withdrawals, not the sandbox's records.
    std::string mine = run({"payouts", "list", "00000000000000AA"});
    EXPECT_NE(mine.find("\tpending\tref-1"), std::string::npos);
    EXPECT_EQ(mine.find("zbd-sandbox"), std::string::npos);
}

}  // namespace
}  // namespace BackendTest
