// The contract every Store keeps, run against SQLite (a file in a fresh folder) and PostgreSQL (a
// throwaway server, one fresh database per test).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <fstream>
#include <functional>
#include <latch>
#include <numeric>
#include <thread>
#include <tuple>

#include "backend/postgres_connection.h"
#include "backend/postgres_store.h"
#include "backend/sqlite_store.h"
#include "backend/store.h"
#include "backend/throwaway_postgres.h"
#include "platform/headless/temporary_folder.h"

namespace Backend {
namespace {

using BackendTest::LazyPostgres;
using BackendTest::ThrowawayPostgres;

// Runs one parameterised suite against both database backends through the Store interface, then
// adds separate tests for PostgreSQL errors, dropped connections and the choice OpenStore makes.
// SetUp gives each test a store on a fresh location, and TearDown closes it before dropping the
// databases. Tests that race open a second store on the same location and release their threads
// together through a latch, so that the database, not one process's memory, has to keep the rules.
enum class Kind { Sqlite, Postgres };

// Serves both as the balance that one more unit would overflow and as a budget too large to get in
// the way.
constexpr int64_t kMax = INT64_MAX;

// One throwaway PostgreSQL server for every test here, started by the first that needs it.
LazyPostgres sharedPostgres;

// Stops the shared server after the last test.
class StopSharedPostgres : public ::testing::Environment {
  public:
    void TearDown() override { sharedPostgres.Stop(); }
};
// Static initialisation registers the environment before the tests run. GoogleTest takes ownership
// of it, so nothing here deletes it, and the pointer exists only to have an initialiser.
[[maybe_unused]] ::testing::Environment* const kStopSharedPostgres =
    ::testing::AddGlobalTestEnvironment(new StopSharedPostgres);

// Has to be a macro, because GTEST_SKIP and FAIL return from the function they stand in, and a
// helper function would return only from itself. A server reported as missing skips the test;
// another problem in getting one fails it.
#define REQUIRE_POSTGRES(postgres)                         \
    do {                                                   \
        if (!(postgres)) {                                 \
            if (sharedPostgres.Missing()) {                \
                GTEST_SKIP() << sharedPostgres.Problem();  \
            }                                              \
            FAIL() << sharedPostgres.Problem();            \
        }                                                  \
    } while (false)

class StoreContractTest : public ::testing::TestWithParam<Kind> {
  protected:
    // The server is fetched before FreshLocation, which dereferences it for PostgreSQL. If the
    // macro returns early, GoogleTest skips the test body but still runs TearDown, which copes
    // with a null store and an empty database list.
    void SetUp() override {
        if (GetParam() == Kind::Postgres) {
            postgres = sharedPostgres.Get();
            REQUIRE_POSTGRES(postgres);
        }
        location = FreshLocation();
        store = OpenStore(location);
    }
    // The store goes first because PostgreSQL refuses to drop a database that still has
    // connections. Second stores opened inside a test are locals and are gone by now.
    void TearDown() override {
        store.reset();
        for (const std::string& database : databases) {
            postgres->DropDatabase(database);
        }
    }

    // A new, empty database: a file for SQLite, a database on the throwaway server otherwise.
    std::string FreshLocation() {
        if (GetParam() == Kind::Sqlite) {
            // No database is ever listed for SQLite, so the counter alone makes the names differ:
            // store0.db for SetUp, store1.db for a second call in the same test.
            return (folder.Path() / ("store" + std::to_string(databases.size() + files++) + ".db"))
                .string();
        }
        // Listed before anything opens it, so TearDown drops it even if opening the store then
        // fails.
        databases.push_back(postgres->NewDatabase());
        return postgres->ConnectionString(databases.back());
    }
    // Derives the custom id from the wanted one, so "A" logs in as "custom-A", and returns the id
    // the store answered. The default creation time of 0 matters only to tests about account age.
    std::string NewAccount(const std::string& playFabId, int64_t createdUnix = 0) {
        return store->FindOrCreateAccount("custom-" + playFabId, playFabId, createdUnix)
            .account.playFabId;
    }
    // A currency without an entry reads as 0, just like an unknown account. Tests that must tell
    // the two apart check that Balances is empty.
    int64_t BalanceOf(const std::string& playFabId, const std::string& currency = "LC") {
        auto balances = store->Balances(playFabId);
        auto found = balances.find(currency);
        return found == balances.end() ? 0 : found->second;
    }

    std::string location;
    std::unique_ptr<Store> store;

  private:
    ThrowawayPostgres* postgres = nullptr;
    Engine::TemporaryFolder folder;
    std::vector<std::string> databases;
    int files = 0;
};

TEST_P(StoreContractTest, LoginCreatesTheAccountOnceAndFindsItAgain) {
    // Quotes and a comment marker in the id: values travel as parameters, never as SQL.
    const std::string customId = "it's \"quoted\"; --";
    LoginRecord first = store->FindOrCreateAccount(customId, "A1", 100);
    EXPECT_TRUE(first.newlyCreated);
    EXPECT_EQ(first.account.playFabId, "A1");
    EXPECT_EQ(first.account.customId, customId);
    EXPECT_EQ(first.account.createdUnix, 100);

    // The custom id already has an account, so the offered id A2 and time 200 must be ignored and
    // the stored A1 and 100 come back.
    LoginRecord again = store->FindOrCreateAccount(customId, "A2", 200);
    EXPECT_FALSE(again.newlyCreated);
    EXPECT_EQ(again.account.playFabId, "A1");
    EXPECT_EQ(again.account.createdUnix, 100);

    ASSERT_TRUE(store->AccountById("A1"));
    EXPECT_EQ(store->AccountById("A1")->customId, customId);
    ASSERT_TRUE(store->AccountByCustomId(customId));
    EXPECT_EQ(store->AccountByCustomId(customId)->playFabId, "A1");
    // The id offered in the second login must leave no account behind.
    EXPECT_FALSE(store->AccountById("A2"));
    EXPECT_FALSE(store->AccountByCustomId("someone else"));
}

TEST_P(StoreContractTest, RacingFirstLoginsMakeOneAccount) {
    // A second store on the same database keeps a lock or cache inside one store object from being
    // enough to pass.
    auto other = OpenStore(location);
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    // Sized up front so that each thread writes only its own element, which needs no lock and
    // never moves the vector.
    std::vector<LoginRecord> records(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            Store& server = i % 2 ? *other : *store;
            start.arrive_and_wait();
            // Every thread offers a different id, P0 to P7, for the same device. Whichever commits
            // first fixes the id that the other seven must be given.
            records[i] = server.FindOrCreateAccount("device", "P" + std::to_string(i), 5);
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    int created = 0;
    for (const LoginRecord& record : records) {
        // The flag adds 0 or 1, so the sum is the number of threads told that they created the
        // account.
        created += record.newlyCreated;
        EXPECT_EQ(record.account.playFabId, store->AccountByCustomId("device")->playFabId);
    }
    EXPECT_EQ(created, 1);
}

TEST_P(StoreContractTest, SessionsLastUntilTheirExpiry) {
    std::string account = NewAccount("A");
    store->AddSession("hash-1", account, 1000, 0);
    std::optional<SessionRecord> found = store->FindSession("hash-1", 999);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->playFabId, account);
    EXPECT_EQ(found->expiresUnix, 1000);
    // The expiry second itself is already too late: a session that expires at 1000 is found at 999
    // but not at 1000.
    EXPECT_FALSE(store->FindSession("hash-1", 1000));
    EXPECT_FALSE(store->FindSession("hash-2", 0));
}

TEST_P(StoreContractTest, ANewSessionRemovesTheAccountsExpiredSessionsOnly) {
    std::string account = NewAccount("A");
    std::string other = NewAccount("B");
    store->AddSession("a-old", account, 100, 0);
    store->AddSession("a-edge", account, 200, 0);
    store->AddSession("a-live", account, 300, 0);
    store->AddSession("b-old", other, 100, 0);
    // Adding at time 200 clears this account's sessions that expire at or before 200, so a-old
    // (100) and a-edge (200) go and a-live (300) stays. b-old has expired as well, but belongs to
    // the other account and must be left alone.
    store->AddSession("a-new", account, 400, 200);
    // Looked up at a time when every one of them was valid: only the removed ones are gone.
    const std::pair<const char*, std::optional<std::string>> expected[] = {{"a-old", std::nullopt},
                                                                           {"a-edge", std::nullopt},
                                                                           {"a-live", account},
                                                                           {"b-old", other},
                                                                           {"a-new", account}};
    for (const auto& [hash, owner] : expected) {
        std::optional<SessionRecord> found = store->FindSession(hash, 50);
        EXPECT_EQ(found ? std::optional(found->playFabId) : std::nullopt, owner) << hash;
    }
}

TEST_P(StoreContractTest, CreditsCountAgainstTheBudgetOfTheirCurrencySourceAndDay) {
    std::string account = NewAccount("A");
    struct Step {
        const char* currency;
        const char* source;
        const char* day;
        int64_t amount;
        CreditOutcome expected;
        int64_t balanceAfter;
    };
    constexpr int64_t kBudget = 100;
    // The steps build on each other. After 60, a further 50 would make 110 and is refused, while
    // 40 reaches exactly 100 and is allowed. Another source, another day and another currency each
    // start a budget of their own, and the PT balance starts from 0 as well.
    const Step steps[] = {
        {"LC", "level", "d1", 60, CreditOutcome::Credited, 60},
        {"LC", "level", "d1", 50, CreditOutcome::OverDailyBudget, 60},
        // The refused 50 did not count.
        {"LC", "level", "d1", 40, CreditOutcome::Credited, 100},
        {"LC", "level", "d1", 1, CreditOutcome::OverDailyBudget, 100},
        {"LC", "wheel", "d1", 100, CreditOutcome::Credited, 200},
        {"LC", "level", "d2", 100, CreditOutcome::Credited, 300},
        {"PT", "level", "d1", 100, CreditOutcome::Credited, 100},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.currency) + " " + step.source + " " + step.day + " " +
                     std::to_string(step.amount));
        CreditResult result =
            store->Credit({account, step.currency, step.amount, step.source, step.day, kBudget});
        EXPECT_EQ(result.outcome, step.expected);
        EXPECT_EQ(BalanceOf(account, step.currency), step.balanceAfter);
        // The credit answers the balance it made.
        EXPECT_EQ(result.balance, step.expected == CreditOutcome::Credited ? step.balanceAfter : 0);
    }
    // An unknown account gets its own outcome, and the attempt must not create a balance row for
    // it.
    EXPECT_EQ(store->Credit({"nobody", "LC", 1, "level", "d1", kBudget}).outcome,
              CreditOutcome::NoAccount);
    EXPECT_TRUE(store->Balances("nobody").empty());
}

TEST_P(StoreContractTest, GrantsNeedAnAccountButNoBudget) {
    std::string account = NewAccount("A");
    EXPECT_TRUE(store->Grant(account, "LC", 500));
    // The whole daily budget of 100 is still free after a grant of 500, which shows that grants
    // are not counted against it: 500 + 100 = 600.
    EXPECT_EQ(store->Credit({account, "LC", 100, "level", "d1", 100}).balance, 600);
    EXPECT_EQ(BalanceOf(account), 600);
    EXPECT_FALSE(store->Grant("nobody", "LC", 500));
    EXPECT_TRUE(store->Balances("nobody").empty());
}

TEST_P(StoreContractTest, NegativeAndOverflowingAmountsAreErrorsThatChangeNothing) {
    std::string full = NewAccount("Full");
    std::string empty = NewAccount("Empty");
    // With the balance at the largest 64-bit value, adding a single unit already overflows.
    ASSERT_TRUE(store->Grant(full, "LC", kMax));
    // Each call is wrapped in a function so that it runs inside EXPECT_THROW below, under a trace
    // with its name, and not while the table is built.
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"grant past the maximum", [&] { store->Grant(full, "LC", 1); }},
        {"credit past the maximum",
         [&] {
             store->Credit({full, "LC", 1, "level", "d1", 10});
         }},
        {"referral past the maximum",
         [&] {
             // The referral passes its other checks: caller and referrer differ, the caller was
             // created at 0 with the age limit at 0, and 1 is within the cap of 10. It therefore
             // fails only when paying the full referrer.
             store->Refer({empty, full, 1, "LC", "d1", 0, 0, 10});
         }},
        {"negative grant", [&] { store->Grant(empty, "LC", -5); }},
        {"negative credit",
         [&] {
             store->Credit({empty, "LC", -5, "level", "d1", 10});
         }},
        {"cash-out unit of zero",
         [&] {
             // No balance can be divided into units of zero, so this is an error and not a
             // TooLittle answer.
             store->CashOut({empty, "e@x", "LC", 0, "d1", 0});
         }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        EXPECT_THROW(call(), StoreError);
    }
    EXPECT_EQ(BalanceOf(full), kMax);
    EXPECT_EQ(BalanceOf(empty), 0);
    // The failed referral was rolled back with everything else.
    EXPECT_EQ(store->Refer({empty, NewAccount("B"), 1, "LC", "d1", 0, 0, 10}),
              ReferralOutcome::Credited);

    // A daily total that would pass the maximum is simply over the budget.
    std::string big = NewAccount("Big");
    EXPECT_EQ(store->Credit({big, "PT", kMax, "level", "d1", kMax}).outcome,
              CreditOutcome::Credited);
    // Both the day's total and the balance are already at the maximum. The budget has to be
    // checked without overflowing, and before the balance, or this would throw instead of being
    // refused.
    EXPECT_EQ(store->Credit({big, "PT", 1, "level", "d1", kMax}).outcome,
              CreditOutcome::OverDailyBudget);
}

TEST_P(StoreContractTest, ReferralsAreCheckedInOrderAndPayTheReferrerOnce) {
    constexpr int64_t kNow = 10000;
    constexpr int64_t kYoungFrom = 5000;
    constexpr int64_t kAmount = 10;
    constexpr int64_t kCap = 10;
    // Both referrers are older than the age limit, which is fine because the limit applies to the
    // caller alone.
    std::string referrer = NewAccount("R", 0);
    std::string busyReferrer = NewAccount("Busy", 0);
    // An account created exactly at the limit still counts as young; one created a second earlier,
    // like Old below, does not.
    std::string young = NewAccount("Young", kYoungFrom);
    std::string old = NewAccount("Old", kYoungFrom - 1);
    std::string other = NewAccount("Other", kYoungFrom + 1);
    std::string third = NewAccount("Third", kYoungFrom + 1);
    struct Case {
        std::string caller;
        std::string referrer;
        const char* day;
        ReferralOutcome expected;
    };
    // Order matters, since each row may break several rules and the expected outcome shows which
    // is checked first. Old referring itself is SelfReferral, not CallerTooOld, and Old with an
    // unknown referrer is ReferrerMissing. The first row fills Busy's cap for d1, as one payment
    // of 10 equals the cap. Young is then refused there, but leaves no record and can still be
    // credited to R. On d2 Busy's cap is free again.
    const Case cases[] = {
        {other, busyReferrer, "d1", ReferralOutcome::Credited},
        {young, young, "d1", ReferralOutcome::SelfReferral},
        {old, old, "d1", ReferralOutcome::SelfReferral},
        {old, "nobody", "d1", ReferralOutcome::ReferrerMissing},
        {old, referrer, "d1", ReferralOutcome::CallerTooOld},
        {other, referrer, "d1", ReferralOutcome::AlreadyReferred},
        {young, busyReferrer, "d1", ReferralOutcome::ReferrerCapReached},
        {young, referrer, "d1", ReferralOutcome::Credited},
        {young, referrer, "d1", ReferralOutcome::AlreadyReferred},
        {third, busyReferrer, "d2", ReferralOutcome::Credited},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caller + " referred by " + c.referrer + " on " + c.day);
        EXPECT_EQ(
            store->Refer({c.caller, c.referrer, kAmount, "LC", c.day, kNow, kYoungFrom, kCap}),
            c.expected);
    }
    // Only the credited referrals are on record, each with its referrer.
    const std::pair<std::string, std::optional<std::string>> recorded[] = {
        {other, busyReferrer}, {young, referrer},        {third, busyReferrer},
        {old, std::nullopt},   {referrer, std::nullopt}, {"nobody", std::nullopt}};
    for (const auto& [caller, expected] : recorded) {
        EXPECT_EQ(store->ReferrerOf(caller), expected) << caller;
    }
    EXPECT_EQ(BalanceOf(referrer), kAmount);
    // Busy was paid for Other on d1 and for Third on d2, so 2 × 10.
    EXPECT_EQ(BalanceOf(busyReferrer), 2 * kAmount);
    // Being referred pays the caller nothing, whatever the outcome was.
    for (const std::string& caller : {young, old, other, third}) {
        EXPECT_EQ(BalanceOf(caller), 0) << caller;
    }
    // Referral pay counts under the referrer's "referral" source.
    EXPECT_EQ(store->Credit({referrer, "LC", 1, "referral", "d1", kCap}).outcome,
              CreditOutcome::OverDailyBudget);
    // The same amount under "level" goes through, because that source has used none of its budget
    // on d1.
    EXPECT_EQ(store->Credit({referrer, "LC", 1, "level", "d1", kCap}).outcome,
              CreditOutcome::Credited);
}

TEST_P(StoreContractTest, CashOutDebitsWholeUnitsOncePerDay) {
    constexpr int64_t kNow = 777;
    std::string account = NewAccount("A");
    ASSERT_TRUE(store->Grant(account, "LC", 1734));
    using Outcome = CashOutResult::Outcome;
    struct Step {
        std::string account;
        const char* day;
        Outcome expected;
        int64_t debited;
        int64_t satoshi;
        int64_t balanceBefore;
    };
    // With units of 500, a balance of 1734 holds three whole units: 1500 is debited, 3 satoshi are
    // booked and 234 stays. On d2 the day is free again, but 234 is less than one unit.
    const Step steps[] = {
        {account, "d1", Outcome::Booked, 1500, 3, 1734},
        // Already cashed out today is reported before too little.
        {account, "d1", Outcome::AlreadyToday, 0, 0, 234},
        {account, "d2", Outcome::TooLittle, 0, 0, 234},
        {"nobody", "d1", Outcome::NoAccount, 0, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.account + " " + step.day);
        CashOutResult result =
            store->CashOut({step.account, "a@b.example", "LC", 500, step.day, kNow});
        EXPECT_EQ(result.outcome, step.expected);
        EXPECT_EQ(result.debited, step.debited);
        EXPECT_EQ(result.satoshi, step.satoshi);
        // Refusals report the balance too, which is 234 after the first cash-out, and 0 for an
        // account that does not exist.
        EXPECT_EQ(result.balanceBefore, step.balanceBefore);
    }
    EXPECT_EQ(BalanceOf(account), 234);
    std::vector<Payout> payouts = store->Payouts(account);
    // Four attempts leave a single payout, since the refused ones must not be recorded.
    ASSERT_EQ(payouts.size(), 1u);
    EXPECT_EQ(payouts[0].playFabId, account);
    EXPECT_EQ(payouts[0].kind, "cashout");
    EXPECT_EQ(payouts[0].amount, 3);
    EXPECT_EQ(payouts[0].unit, "sat");
    EXPECT_EQ(payouts[0].to, "a@b.example");
    EXPECT_EQ(payouts[0].day, "d1");
    EXPECT_EQ(payouts[0].createdUnix, kNow);
}

TEST_P(StoreContractTest, PayoutsListOldestFirstAndFilterByAccount) {
    for (const char* id : {"A", "B"}) {
        std::string account = NewAccount(id);
        ASSERT_TRUE(store->Grant(account, "LC", 500));
        // Both cash-outs carry the same time, 1, so the time alone cannot settle the order
        // expected below; the ids have to.
        ASSERT_EQ(store->CashOut({account, "e@x", "LC", 500, "d1", 1}).outcome,
                  CashOutResult::Outcome::Booked);
    }
    std::vector<Payout> all = store->Payouts(std::nullopt);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].playFabId, "A");
    EXPECT_EQ(all[1].playFabId, "B");
    EXPECT_LT(all[0].id, all[1].id);
    std::vector<Payout> onlyB = store->Payouts("B");
    ASSERT_EQ(onlyB.size(), 1u);
    EXPECT_EQ(onlyB[0].id, all[1].id);
    // An unknown account gives an empty list, not an error.
    EXPECT_TRUE(store->Payouts("nobody").empty());
}

TEST_P(StoreContractTest, ZbdLinksReplaceAndAuthCodesAreUsedOnce) {
    std::string account = NewAccount("A");
    EXPECT_FALSE(store->ZbdLinkOf(account));
    // A link needs an existing account, while looking one up for an unknown account below simply
    // finds nothing.
    EXPECT_THROW(store->LinkZbd("nobody", {"u1", "tag", "sealed", 1}), StoreError);
    store->LinkZbd(account, {"u1", "first", "sealed-1", 10});
    // The second link replaces the first completely, so each field read back must come from this
    // call.
    store->LinkZbd(account, {"u2", "second", "sealed-2", 20});
    std::optional<ZbdLink> link = store->ZbdLinkOf(account);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->zbdUserId, "u2");
    EXPECT_EQ(link->gamertag, "second");
    EXPECT_EQ(link->sealedTokens, "sealed-2");
    EXPECT_EQ(link->linkedUnix, 20);
    EXPECT_FALSE(store->ZbdLinkOf("nobody"));

    EXPECT_TRUE(store->ClaimAuthCode("hash-1", 5));
    // The later time makes no difference: a code that was claimed once stays claimed.
    EXPECT_FALSE(store->ClaimAuthCode("hash-1", 6));
    EXPECT_TRUE(store->ClaimAuthCode("hash-2", 6));
    // Another server on the same database sees the claim.
    EXPECT_FALSE(OpenStore(location)->ClaimAuthCode("hash-2", 7));
}

TEST_P(StoreContractTest, WithdrawalsDebitWithinBothCapsAndSettleOnce) {
    std::string a = NewAccount("A");
    std::string b = NewAccount("B");
    ASSERT_TRUE(store->Grant(a, "PT", 100));
    ASSERT_TRUE(store->Grant(b, "PT", 100));
    using Outcome = WithdrawalBooking::Outcome;
    struct Step {
        std::string account;
        const char* zbdUser;
        int64_t points;
        const char* day;
        Outcome expected;
        int64_t balanceBefore;
        int64_t capLeft;
    };
    // Caps: 30 a day per account, 40 a day per ZBD user.
    const Step steps[] = {
        {a, "u1", 101, "d1", Outcome::OverBalance, 100, 0},
        {a, "u1", 25, "d1", Outcome::Booked, 100, 0},
        {a, "u1", 6, "d1", Outcome::AccountCapReached, 75, 5},
        {b, "u1", 16, "d1", Outcome::ZbdUserCapReached, 100, 15},
        {b, "u2", 16, "d1", Outcome::Booked, 100, 0},
        {a, "u1", 30, "d2", Outcome::Booked, 75, 0},
        {"nobody", "u1", 1, "d1", Outcome::NoAccount, 0, 0},
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.account + " " + std::to_string(step.points) + " " + step.day);
        // The counter moves on refused steps as well, so the booked steps 1, 4 and 5 (counting
        // from 0) are ref-1, ref-4 and ref-5. The trailing values are the time 50, the account cap
        // of 30 and the ZBD user cap of 40.
        WithdrawalBooking booking =
            store->BookWithdrawal({step.account, step.zbdUser, "ref-" + std::to_string(n++),
                                   step.points, 1000, step.day, 50, 30, 40});
        // On d1, A has used 25 of its 30, so 6 more is refused with 5 left. B then asks for 16
        // through u1, within its own cap, but u1 has used 25 of 40 and has only 15 left. Through
        // u2 the same 16 is booked.
        EXPECT_EQ(booking.outcome, step.expected);
        EXPECT_EQ(booking.balanceBefore, step.balanceBefore);
        EXPECT_EQ(booking.capLeft, step.capLeft);
    }
    // A paid 25 on d1 and 30 on d2, which leaves 45 of 100; B paid 16, which leaves 84.
    EXPECT_EQ(BalanceOf(a, "PT"), 45);
    EXPECT_EQ(BalanceOf(b, "PT"), 84);
    std::vector<Withdrawal> pending = store->Withdrawals(std::nullopt, true);
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(pending[0].reference, "ref-1");
    EXPECT_EQ(pending[0].playFabId, a);
    EXPECT_EQ(pending[0].zbdUserId, "u1");
    EXPECT_EQ(pending[0].points, 25);
    // The booking fixes the amount at 1000 millisatoshi per point: 25 × 1000.
    EXPECT_EQ(pending[0].amountMsat, 25000);
    EXPECT_EQ(pending[0].day, "d1");
    EXPECT_EQ(pending[0].status, "pending");
    EXPECT_EQ(pending[0].createdUnix, 50);

    // Settled once: the second settlement of either kind changes nothing.
    EXPECT_TRUE(store->SettleWithdrawal("ref-4", Settlement::Paid, 60));
    EXPECT_FALSE(store->SettleWithdrawal("ref-4", Settlement::Refunded, 61));
    // Paying changes no balance, because the points were already taken at booking. The refused
    // refund must not give them back either.
    EXPECT_EQ(BalanceOf(b, "PT"), 84);
    EXPECT_TRUE(store->SettleWithdrawal("ref-1", Settlement::Refunded, 62));
    EXPECT_FALSE(store->SettleWithdrawal("ref-1", Settlement::Refunded, 63));
    EXPECT_FALSE(store->SettleWithdrawal("no-such-ref", Settlement::Paid, 63));
    // The refund returns the 25 points once: 45 + 25 = 70.
    EXPECT_EQ(BalanceOf(a, "PT"), 70);
    std::vector<Withdrawal> ofA = store->Withdrawals(a, false);
    ASSERT_EQ(ofA.size(), 2u);
    EXPECT_EQ(ofA[0].status, "refunded");
    EXPECT_EQ(ofA[0].settledUnix, 62);
    EXPECT_EQ(ofA[1].status, "pending");
    EXPECT_EQ(store->Withdrawals(b, false)[0].status, "paid");
    // Asking for pending ones only leaves out the refunded ref-1, so ref-5 remains.
    EXPECT_EQ(store->Withdrawals(a, true).size(), 1u);

    // The refund gave the day's allowances back: on d1, A may take its 30 and u1 its 40.
    EXPECT_EQ(store->BookWithdrawal({a, "u1", "ref-x", 30, 1000, "d1", 70, 30, 40}).outcome,
              Outcome::Booked);
    // This brings u1 to exactly 40, and B to 26 of its own 30 with the earlier 16 through u2.
    EXPECT_EQ(store->BookWithdrawal({b, "u1", "ref-y", 10, 1000, "d1", 70, 30, 40}).outcome,
              Outcome::Booked);
    // B could still take 4 more, so it is u1's cap that refuses this point.
    EXPECT_EQ(store->BookWithdrawal({b, "u1", "ref-z", 1, 1000, "d1", 70, 30, 40}).outcome,
              Outcome::ZbdUserCapReached);

    // Zero points are rejected as an error, not booked as an empty withdrawal.
    EXPECT_THROW(store->BookWithdrawal({a, "u1", "ref-0", 0, 1000, "d1", 70, 30, 40}), StoreError);
    // The caps are at the maximum so that they cannot refuse first. Multiplying the points by 1000
    // would overflow 64 bits, and that must be an error, not OverBalance.
    EXPECT_THROW(store->BookWithdrawal({a, "u1", "ref-big", kMax / 10, 1000, "d1", 70, kMax, kMax}),
                 StoreError);
}

// Racing withdrawals from two servers never take more than the balance; racing settlements of
// one withdrawal settle it once.
TEST_P(StoreContractTest, RacingWithdrawalsNeverOverdrawAndSettleOnce) {
    std::string account = NewAccount("A");
    // Eight threads make 40 attempts of one point each on 20 points. The caps of 1000 are out of
    // reach, so only the balance can stop them.
    ASSERT_TRUE(store->Grant(account, "PT", 20));
    auto other = OpenStore(location);
    constexpr int kThreads = 8;
    constexpr int kEach = 5;
    std::latch start(kThreads);
    std::atomic<int> booked{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            Store& server = i % 2 ? *other : *store;
            start.arrive_and_wait();
            for (int n = 0; n < kEach; ++n) {
                // Gives each attempt a reference of its own, from 0 to 39: thread 2's fourth
                // attempt is 2 × 5 + 3 = 13.
                std::string reference = std::to_string(i * kEach + n);
                WithdrawalBooking booking =
                    server.BookWithdrawal({account, "u1", reference, 1, 1000, "d1", 1, 1000, 1000});
                booked += booking.outcome == WithdrawalBooking::Outcome::Booked;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(booked, 20);
    EXPECT_EQ(BalanceOf(account, "PT"), 0);
    std::vector<Withdrawal> pending = store->Withdrawals(account, true);
    ASSERT_EQ(pending.size(), 20u);

    std::atomic<int> refunds{0};
    std::vector<std::thread> settlers;
    // A latch can be used only once, so the second round needs its own.
    std::latch go(kThreads);
    for (int i = 0; i < kThreads; ++i) {
        settlers.emplace_back([&, i] {
            Store& server = i % 2 ? *other : *store;
            go.arrive_and_wait();
            // Each thread tries to refund all 20 withdrawals, so 160 calls compete and exactly 20
            // may answer true.
            for (const Withdrawal& withdrawal : pending) {
                refunds += server.SettleWithdrawal(withdrawal.reference, Settlement::Refunded, 2);
            }
        });
    }
    for (auto& thread : settlers) {
        thread.join();
    }
    EXPECT_EQ(refunds, 20);
    // A withdrawal refunded twice would push this above the 20 points granted.
    EXPECT_EQ(BalanceOf(account, "PT"), 20);
}

TEST_P(StoreContractTest, SandboxPaymentsAreRecordedOncePerInternalId) {
    SandboxPayment first = store->RecordSandboxPayment({"p1", "ref-1", "alice", "u1", 5000, 7});
    EXPECT_EQ(first.paymentId, "p1");
    // Repeating ref-1 must return the first record: the new payment id p2 and the amount 9000 are
    // dropped, so a retried payment is not made twice.
    SandboxPayment again = store->RecordSandboxPayment({"p2", "ref-1", "alice", "u1", 9000, 8});
    EXPECT_EQ(again.paymentId, "p1");
    EXPECT_EQ(again.amountMsat, 5000);
    store->RecordSandboxPayment({"p3", "ref-2", "bob", "u2", 1000, 9});
    std::vector<SandboxPayment> all = store->SandboxPayments();
    // Three calls but two internal ids, so two records, listed in the order they were made.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].internalId, "ref-1");
    EXPECT_EQ(all[1].gamertag, "bob");
    EXPECT_EQ(all[1].zbdUserId, "u2");
    EXPECT_EQ(all[1].createdUnix, 9);
    ASSERT_TRUE(store->SandboxPaymentByInternalId("ref-2"));
    EXPECT_EQ(store->SandboxPaymentByInternalId("ref-2")->paymentId, "p3");
    EXPECT_FALSE(store->SandboxPaymentByInternalId("ref-3"));
}

// The threads alternate between two stores on one database, as two servers would.
TEST_P(StoreContractTest, RacingCashOutsBookExactlyOne) {
    std::string account = NewAccount("A");
    // The balance covers two units and the winner takes both at once, which is why it ends at 0
    // and not at 500.
    ASSERT_TRUE(store->Grant(account, "LC", 1000));
    auto other = OpenStore(location);
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::vector<CashOutResult> results(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            Store& server = i % 2 ? *other : *store;
            start.arrive_and_wait();
            results[i] = server.CashOut({account, "e@x", "LC", 500, "d1", 1});
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    int booked = 0;
    for (const CashOutResult& result : results) {
        booked += result.outcome == CashOutResult::Outcome::Booked;
        // The losers find an empty balance, but must be told AlreadyToday, because that check
        // comes before the amount. TooLittle would mean that a loser saw the debit without the
        // booking.
        EXPECT_NE(result.outcome, CashOutResult::Outcome::TooLittle);
    }
    EXPECT_EQ(booked, 1);
    EXPECT_EQ(BalanceOf(account), 0);
    EXPECT_EQ(store->Payouts(account).size(), 1u);
}

TEST_P(StoreContractTest, RacingCreditsAddUpExactlyAndStopAtTheBudget) {
    std::string account = NewAccount("A");
    auto other = OpenStore(location);
    constexpr int kThreads = 16;
    constexpr int kCreditsEach = 100;
    // 1600 credits of 1 are attempted and 1500 fit, so 100 must be refused at the end, while the
    // threads are still racing.
    constexpr int64_t kBudget = kThreads * kCreditsEach - 100;
    std::latch start(kThreads);
    std::vector<std::vector<int64_t>> answered(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            Store& server = i % 2 ? *other : *store;
            start.arrive_and_wait();
            for (int n = 0; n < kCreditsEach; ++n) {
                CreditResult result = server.Credit({account, "LC", 1, "level", "d1", kBudget});
                if (result.outcome == CreditOutcome::Credited) {
                    // Each thread fills its own list, so no lock is needed; the lists are merged
                    // after the joins.
                    answered[i].push_back(result.balance);
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Each credit answered the balance it alone made: 1, 2, … up to the budget, once each.
    std::vector<int64_t> balances;
    for (const std::vector<int64_t>& some : answered) {
        balances.insert(balances.end(), some.begin(), some.end());
    }
    std::sort(balances.begin(), balances.end());
    // A lost update would show up as a repeated balance, and a credit past the budget as a value
    // above 1500, so comparing the whole sequence catches more than the final balance does.
    std::vector<int64_t> expected(kBudget);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(balances, expected);
    EXPECT_EQ(BalanceOf(account), kBudget);
}

// A credit that raced a cash-out must be neither lost under the debit nor debited twice.
TEST_P(StoreContractTest, CreditsRacingCashOutsAreNeverLost) {
    std::string account = NewAccount("A");
    auto other = OpenStore(location);
    constexpr int kCreditors = 8;
    constexpr int kCreditsEach = 100;
    constexpr int64_t kAmount = 7;
    constexpr int kCashOuts = 20;
    // One more than the creditors, for the thread that cashes out.
    std::latch start(kCreditors + 1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kCreditors; ++i) {
        threads.emplace_back([&, i] {
            Store& server = i % 2 ? *other : *store;
            start.arrive_and_wait();
            for (int n = 0; n < kCreditsEach; ++n) {
                // The budget is the maximum, so a credit has no reason to be refused here, and a
                // failure would come from the race itself.
                EXPECT_EQ(server.Credit({account, "LC", kAmount, "level", "d1", kMax}).outcome,
                          CreditOutcome::Credited);
            }
        });
    }
    // A plain integer is enough: one thread alone writes it, and it is read only after the join.
    int64_t debited = 0;
    threads.emplace_back([&] {
        start.arrive_and_wait();
        // Each round uses a day of its own, so the limit of one cash-out a day does not end the
        // race after the first. Rounds that find less than 500 debit 0.
        for (int day = 0; day < kCashOuts; ++day) {
            debited +=
                store->CashOut({account, "e@x", "LC", 500, "c" + std::to_string(day), 1}).debited;
        }
    });
    for (auto& thread : threads) {
        thread.join();
    }
    // The credits come to 8 × 100 × 7 = 5600, so whatever was not debited must still be there,
    // however the threads interleaved.
    EXPECT_EQ(BalanceOf(account), kCreditors * kCreditsEach * kAmount - debited);
}

// Turns the entries into tuples, which compare with ==, so one expectation covers the keys,
// values, times and permissions together.
auto Fields(const std::map<std::string, UserDataEntry>& data) {
    std::map<std::string, std::tuple<std::string, int64_t, std::string>> fields;
    for (const auto& [key, entry] : data) {
        fields[key] = {entry.value, entry.lastUpdatedUnix, entry.permission};
    }
    return fields;
}

TEST_P(StoreContractTest, UserDataKeepsEachKeysPermissionAndCountsUpdates) {
    std::string account = NewAccount("A");
    EXPECT_EQ(store->UserDataVersion(account), 0u);
    EXPECT_EQ(store->UpdateUserData(account, {{"a", "1"}, {"b", "it's"}}, "Public", 5), 1u);
    // A key without a value is deleted, so "a" goes. "b" is not named here and must keep its time
    // 5 and its Public permission, while the new "c" takes this call's 6 and Private.
    EXPECT_EQ(store->UpdateUserData(account, {{"a", std::nullopt}, {"c", "3"}}, "Private", 6), 2u);
    using Entry = std::tuple<std::string, int64_t, std::string>;
    EXPECT_EQ(
        Fields(store->UserData(account)),
        (std::map<std::string, Entry>{{"b", {"it's", 5, "Public"}}, {"c", {"3", 6, "Private"}}}));
    // A call with no changes still counts once.
    EXPECT_EQ(store->UpdateUserData(account, {}, "Private", 7), 3u);
    EXPECT_EQ(store->UserDataVersion(account), 3u);

    EXPECT_TRUE(store->UserData("nobody").empty());
    EXPECT_EQ(store->UserDataVersion("nobody"), 0u);
    // Reading an unknown account gives empty data and version 0, but writing to one is an error.
    EXPECT_THROW(store->UpdateUserData("nobody", {{"a", "1"}}, "Private", 1), StoreError);
}

TEST_P(StoreContractTest, TitleDefaultsNeverOverwriteAnOperatorsValue) {
    store->SetTitleData("k1", "operator");
    // Fills in only what is missing: k1 keeps the operator's value and k2 gets the default.
    store->AddMissingTitleData({{"k1", "default"}, {"k2", "default"}});
    EXPECT_EQ(store->TitleData(),
              (std::map<std::string, std::string>{{"k1", "operator"}, {"k2", "default"}}));
    // Setting a value directly does replace what is there, a default included.
    store->SetTitleData("k2", "changed");
    EXPECT_EQ(store->TitleData().at("k2"), "changed");
}

TEST_P(StoreContractTest, NewsComesNewestFirst) {
    for (int i = 1; i <= 3; ++i) {
        // Added oldest first, with times 101 to 103, so returning items in insertion order would
        // fail.
        store->AddNews({"n" + std::to_string(i), "Title " + std::to_string(i), "Body", 100 + i});
    }
    std::vector<NewsItem> latest = store->LatestNews(2);
    ASSERT_EQ(latest.size(), 2u);
    EXPECT_EQ(latest[0].newsId, "n3");
    EXPECT_EQ(latest[0].title, "Title 3");
    EXPECT_EQ(latest[0].body, "Body");
    EXPECT_EQ(latest[0].timestampUnix, 103);
    EXPECT_EQ(latest[1].newsId, "n2");
    EXPECT_EQ(store->LatestNews(10).size(), 3u);
    // A limit of 0 gives an empty list, and a limit above the number of items gives just the items
    // there are.
    EXPECT_TRUE(store->LatestNews(0).empty());
    EXPECT_EQ(store->NewsCount(), 3u);
}

TEST_P(StoreContractTest, DataOutlivesTheStoreAndSeveralServersCanStartAtOnce) {
    std::string account = NewAccount("A");
    ASSERT_TRUE(store->Grant(account, "LC", 42));
    // Closed before the location is opened again, so the balance below must come from the database
    // and not from the old store's memory.
    store.reset();
    store = OpenStore(location);
    EXPECT_EQ(BalanceOf(account), 42);

    // Still empty, so the four servers below also race to set up its tables.
    std::string fresh = FreshLocation();
    constexpr int kServers = 4;
    std::latch start(kServers);
    std::atomic<int> opened = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < kServers; ++i) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            // An exception that leaves a thread's function ends the whole process, so it is caught
            // here and reported as a test failure.
            try {
                opened += OpenStore(fresh) != nullptr;
            } catch (const StoreError& error) {
                ADD_FAILURE() << error.what();
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(opened, kServers);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreContractTest, ::testing::Values(Kind::Sqlite, Kind::Postgres),
                         [](const ::testing::TestParamInfo<Kind>& kind) {
                             // Ends the test names in the store's name instead of an index, which
                             // also makes it easy to filter for one store.
                             return kind.param == Kind::Sqlite ? "Sqlite" : "Postgres";
                         });

// A failed statement's error names its state and primary message only: the detail lines quote the
// row's values, which must never reach a log.
TEST(PostgresErrorsTest, NameTheStateButNeverTheRowsValues) {
    ThrowawayPostgres* postgres = sharedPostgres.Get();
    REQUIRE_POSTGRES(postgres);
    std::string database = postgres->NewDatabase();
    {
        // Lives in an inner block so that the connection is closed before the database is dropped.
        auto connection = Pg::Connection::Open(postgres->ConnectionString(database));
        connection->Simple("CREATE TABLE t (k TEXT PRIMARY KEY, n INTEGER CHECK (n > 0))", "setup");
        connection->Simple("INSERT INTO t VALUES ('secret@example.org', 1)", "setup");
        struct Case {
            const char* sql;
            const char* state;
            const char* primary;
        };
        // The first insert repeats the key already in the table, and the second breaks the check n
        // > 0. PostgreSQL's detail lines would quote the row in both cases.
        const Case cases[] = {
            {"INSERT INTO t VALUES ('secret@example.org', 2)", "23505",
             "duplicate key value violates unique constraint"},
            {"INSERT INTO t VALUES ('other-secret@example.org', -1)", "23514",
             "violates check constraint"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.sql);
            try {
                connection->Simple(c.sql, "writing");
                // Reached only if the statement did not throw, which would otherwise let the case
                // pass unnoticed.
                ADD_FAILURE() << "accepted";
            } catch (const Pg::PgError& error) {
                std::string text = error.what();
                EXPECT_EQ(error.sqlState, c.state);
                EXPECT_NE(text.find(c.primary), std::string::npos) << text;
                EXPECT_NE(text.find(std::string("SQLSTATE ") + c.state), std::string::npos) << text;
                // Both keys contain this word, as does the SQL itself, so the message may quote
                // neither the row nor the statement.
                EXPECT_EQ(text.find("secret"), std::string::npos) << text;
                EXPECT_EQ(text.find("DETAIL"), std::string::npos) << text;
                // Log lines stay whole only if the message has no line break, such as the one
                // before a detail line.
                EXPECT_EQ(text.find('\n'), std::string::npos) << text;
            }
        }
    }
    postgres->DropDatabase(database);
}

// A credit is never repeated on a lost connection (it may have committed), so the pool must not
// hand one out that the server has already closed.
TEST(PostgresPoolTest, ACreditAfterTheServerDroppedIdleConnectionsLandsOnce) {
    ThrowawayPostgres* postgres = sharedPostgres.Get();
    REQUIRE_POSTGRES(postgres);
    std::string database = postgres->NewDatabase();
    {
        // Scoped so that the store and the admin connection are gone before the database is
        // dropped.
        auto store = OpenStore(postgres->ConnectionString(database));
        store->FindOrCreateAccount("device", "A", 0);
        // Makes the pool open a connection, which is then left idle for the server to close.
        ASSERT_EQ(store->Credit({"A", "LC", 1, "level", "d1", 100}).outcome,
                  CreditOutcome::Credited);
        // Matches the connections to this test's database, and leaves out the one that runs the
        // query.
        const std::string others =
            "FROM pg_stat_activity WHERE datname = '" + database + "' AND pid <> pg_backend_pid()";
        const std::string terminate = "SELECT pg_terminate_backend(pid) " + others;
        // Outlives the connection, which keeps the text of what it prepared.
        const std::string count = "SELECT count(*) " + others;
        // Connects to a different database, so the admin connection does not go through the
        // store's pool and is not among those counted.
        auto admin = Pg::Connection::Open(postgres->ConnectionString("postgres"));
        admin->Simple(terminate.c_str(), "terminating");
        // Until the server has really closed them (bounded: termination takes milliseconds).
        for (int wait = 0; wait < 500; ++wait) {
            // pg_terminate_backend only sends a signal and returns, so the connections may live on
            // for a moment. At 10 ms a round, the wait ends after about 5 seconds at most.
            if (admin->Query(count).Int(0, 0) == 0) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        CreditResult again = store->Credit({"A", "LC", 1, "level", "d1", 100});
        EXPECT_EQ(again.outcome, CreditOutcome::Credited);
        // The exact balance tells the cases apart: 1 would mean the credit was lost, and 3 that it
        // was applied twice.
        EXPECT_EQ(again.balance, 2);
        EXPECT_EQ(store->Balances("A").at("LC"), 2);
    }
    postgres->DropDatabase(database);
}

TEST(OpenStoreTest, PicksTheStoreByLocationAndFailsClearly) {
    Engine::TemporaryFolder folder;
    auto opened = OpenStore((folder.Path() / "a.db").string());
    EXPECT_NE(dynamic_cast<SqliteStore*>(opened.get()), nullptr);

    std::string notADatabase = (folder.Path() / "text.db").string();
    // A page full of text exists and can be read, but lacks SQLite's file header, so opening must
    // fail on the content and not on the path.
    std::ofstream(notADatabase) << std::string(4096, 'x');
    // An in-memory database is refused although SQLite itself accepts the name, since its data
    // would vanish with the connection. Both spellings of the PostgreSQL scheme are covered, with
    // a folder as host so that the client looks for a local socket there and fails without using
    // the network.
    const std::string unusable[] = {
        "",
        ":memory:",
        (folder.Path() / "missing-folder" / "a.db").string(),
        notADatabase,
        "postgresql://orbelle@/postgres?host=" + (folder.Path() / "no-server").string(),
        "postgres://orbelle@/postgres?host=" + (folder.Path() / "no-server").string(),
    };
    for (const std::string& location : unusable) {
        SCOPED_TRACE(location);
        // Each failure must arrive as StoreError, whichever backend it came from, so a caller
        // needs to catch just one type.
        EXPECT_THROW(OpenStore(location), StoreError);
    }
}

}  // namespace
}  // namespace Backend
