// The backend's storage: accounts, sessions, balances, user and title data, news, referrals and
// payouts. Every operation is one transaction; the rules that must hold under concurrency (a daily
// budget, one cash-out a day, one referral per account) are checked inside that transaction.
// Implementations: SqliteStore (one server) and PostgresStore (several servers, one database).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Backend {

// A failure of the database itself (not a refused rule); the server answers InternalServerError.
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Account {
    std::string playFabId;
    std::string customId;
    int64_t createdUnix = 0;
};

struct SessionRecord {
    std::string playFabId;
    int64_t expiresUnix = 0;
};

struct LoginRecord {
    Account account;
    bool newlyCreated = false;
};

struct UserDataEntry {
    std::string value;
    int64_t lastUpdatedUnix = 0;
    // "Public" or "Private".
    std::string permission = "Private";
};

struct NewsItem {
    std::string newsId;
    std::string title;
    std::string body;
    int64_t timestampUnix = 0;
};

struct Payout {
    int64_t id = 0;
    std::string playFabId;
    // "cashout" (satoshi to an e-mail) or "withdraw" (msat to a ZBD user).
    std::string kind;
    int64_t amount = 0;
    std::string unit;
    std::string to;
    // The server day it was booked on (YYYY-MM-DD in the title's zone).
    std::string day;
    int64_t createdUnix = 0;
};

// A credit of `amount` of `currency` to `playFabId`, counted against the account's budget for
// `source` on `day`: refused when the day's total for that source would pass `dailyBudget`.
struct CreditRequest {
    std::string playFabId;
    std::string currency;
    int64_t amount = 0;
    std::string source;
    std::string day;
    int64_t dailyBudget = 0;
};

enum class CreditOutcome { Credited, OverDailyBudget, NoAccount };

struct CreditResult {
    CreditOutcome outcome = CreditOutcome::NoAccount;
    // The account's balance of the currency after the credit; 0 unless Credited.
    int64_t balance = 0;
};

// A referral: the caller names the account that referred it; `amount` goes to that account, at
// most once per caller, only while the caller's account is young, and within the referrer's
// daily cap of referral credits.
struct ReferralRequest {
    std::string callerId;
    std::string referrerId;
    int64_t amount = 0;
    std::string currency;
    std::string day;
    int64_t nowUnix = 0;
    // The caller's account must have been created at or after this instant.
    int64_t callerCreatedNotBeforeUnix = 0;
    // The referrer gains at most this much from referrals per day.
    int64_t referrerDailyCap = 0;
};

enum class ReferralOutcome {
    Credited,
    ReferrerMissing,
    SelfReferral,
    AlreadyReferred,
    CallerTooOld,
    ReferrerCapReached
};

// Cash-out of the caller's own balance: requires at least `unit`, debits whole units and books a
// payout of one satoshi per unit to `email`; at most once per `day`.
struct CashOutRequest {
    std::string playFabId;
    std::string email;
    std::string currency;
    int64_t unit = 500;
    std::string day;
    int64_t nowUnix = 0;
};

// The ZBD account a player linked through the ZBD login: withdrawals pay only this user. Kept on
// the server only.
struct ZbdLink {
    std::string zbdUserId;
    std::string gamertag;
    // The OAuth tokens as the server's token key sealed them; never stored in clear.
    std::string sealedTokens;
    int64_t linkedUnix = 0;
};

// A withdrawal of points to a ZBD user: booked "pending" with the points already debited, then
// "paid" or "refunded" (the points given back) once the payment's outcome is known.
struct Withdrawal {
    int64_t id = 0;
    // The idempotency id the payment carries to ZBD.
    std::string reference;
    std::string playFabId;
    std::string zbdUserId;
    int64_t points = 0;
    int64_t amountMsat = 0;
    // The server day it was booked on; its daily caps count on that day.
    std::string day;
    std::string status;
    int64_t createdUnix = 0;
    int64_t settledUnix = 0;
};

// Debits `points` of "PT" from the caller and books a pending withdrawal of `points` ×
// `msatPerPoint` msat to `zbdUserId` under `reference`, in one transaction: refused when the
// balance is short, or when the account's or the ZBD user's withdrawals on `day` would pass their
// caps.
struct WithdrawalRequest {
    std::string playFabId;
    std::string zbdUserId;
    std::string reference;
    int64_t points = 0;
    int64_t msatPerPoint = 1000;
    std::string day;
    int64_t nowUnix = 0;
    int64_t accountDailyCap = 0;
    int64_t zbdUserDailyCap = 0;
};

struct WithdrawalBooking {
    enum class Outcome {
        Booked,
        OverBalance,
        AccountCapReached,
        ZbdUserCapReached,
        NoAccount
    } outcome = Outcome::NoAccount;
    int64_t balanceBefore = 0;
    // What the cap that refused still allows today.
    int64_t capLeft = 0;
};

enum class Settlement { Paid, Refunded };

// A payment the ZBD sandbox received (what a real ZBD would have paid out).
struct SandboxPayment {
    std::string paymentId;
    // The payer's idempotency id; a second payment with it returns the first.
    std::string internalId;
    std::string gamertag;
    std::string zbdUserId;
    int64_t amountMsat = 0;
    int64_t createdUnix = 0;
};

struct CashOutResult {
    enum class Outcome { Booked, TooLittle, AlreadyToday, NoAccount } outcome = Outcome::NoAccount;
    int64_t debited = 0;
    int64_t satoshi = 0;
    int64_t balanceBefore = 0;
};

class Store {
  public:
    virtual ~Store() = default;

    // ---- accounts and sessions
    // The account with this custom id; made (with `newPlayFabId`, created now) when missing.
    virtual LoginRecord FindOrCreateAccount(const std::string& customId,
                                            const std::string& newPlayFabId, int64_t nowUnix) = 0;
    virtual std::optional<Account> AccountById(const std::string& playFabId) = 0;
    virtual std::optional<Account> AccountByCustomId(const std::string& customId) = 0;
    // `ticketHash` is the SHA-256 of the ticket, hex; the ticket itself is never stored. In the
    // same transaction, removes the account's sessions that have expired at `nowUnix`, so logins
    // do not pile up dead sessions.
    virtual void AddSession(const std::string& ticketHash, const std::string& playFabId,
                            int64_t expiresUnix, int64_t nowUnix) = 0;
    // The session (its account and expiry) when it has not expired at `nowUnix`; none otherwise.
    virtual std::optional<SessionRecord> FindSession(const std::string& ticketHash,
                                                     int64_t nowUnix) = 0;

    // ---- currencies
    // Every currency the account holds (absent ones are 0).
    virtual std::map<std::string, int64_t> Balances(const std::string& playFabId) = 0;
    virtual CreditResult Credit(const CreditRequest& request) = 0;
    // The operator's grant: no budget, no source; false when the account does not exist.
    virtual bool Grant(const std::string& playFabId, const std::string& currency,
                       int64_t amount) = 0;
    virtual ReferralOutcome Refer(const ReferralRequest& request) = 0;
    // The account whose referral code `callerId` has used (recorded by Refer); none when it has
    // used none.
    virtual std::optional<std::string> ReferrerOf(const std::string& callerId) = 0;
    virtual CashOutResult CashOut(const CashOutRequest& request) = 0;

    // ---- ZBD login and withdrawals
    // Links (or re-links) the account to a ZBD user.
    virtual void LinkZbd(const std::string& playFabId, const ZbdLink& link) = 0;
    virtual std::optional<ZbdLink> ZbdLinkOf(const std::string& playFabId) = 0;
    // Marks an authorization code (by its hash) used; false when it was used before.
    virtual bool ClaimAuthCode(const std::string& codeHash, int64_t nowUnix) = 0;
    virtual WithdrawalBooking BookWithdrawal(const WithdrawalRequest& request) = 0;
    // Settles a pending withdrawal: Paid marks it paid; Refunded gives the points back and takes
    // them off the day's withdrawal totals. False (and nothing changes) when it is not pending.
    virtual bool SettleWithdrawal(const std::string& reference, Settlement settlement,
                                  int64_t nowUnix) = 0;
    // Every withdrawal, oldest first; only the account's when given; only pending ones when
    // `pendingOnly`.
    virtual std::vector<Withdrawal> Withdrawals(const std::optional<std::string>& playFabId,
                                                bool pendingOnly) = 0;

    // ---- the ZBD sandbox's own records
    // Records `payment` unless one with its internal id exists; returns the one on record.
    virtual SandboxPayment RecordSandboxPayment(const SandboxPayment& payment) = 0;
    virtual std::optional<SandboxPayment> SandboxPaymentByInternalId(
        const std::string& internalId) = 0;
    // Oldest first.
    virtual std::vector<SandboxPayment> SandboxPayments() = 0;

    // ---- user data (the data version rises with every update)
    virtual std::map<std::string, UserDataEntry> UserData(const std::string& playFabId) = 0;
    virtual uint32_t UserDataVersion(const std::string& playFabId) = 0;
    // Sets (or, for a null value, removes) keys with one permission; returns the new version.
    virtual uint32_t UpdateUserData(
        const std::string& playFabId,
        const std::map<std::string, std::optional<std::string>>& changes,
        const std::string& permission, int64_t nowUnix) = 0;

    // ---- title data and news
    virtual std::map<std::string, std::string> TitleData() = 0;
    virtual void SetTitleData(const std::string& key, const std::string& value) = 0;
    // Adds the keys that are not set yet (the shipped defaults never overwrite an operator's
    // value).
    virtual void AddMissingTitleData(const std::map<std::string, std::string>& defaults) = 0;
    virtual void AddNews(const NewsItem& item) = 0;
    // The newest `count` items, newest first.
    virtual std::vector<NewsItem> LatestNews(int count) = 0;
    virtual size_t NewsCount() = 0;

    // ---- payouts
    // Every payout, oldest first; only the account's when `playFabId` is given.
    virtual std::vector<Payout> Payouts(const std::optional<std::string>& playFabId) = 0;
};

// What opening a SQLite path that holds no file does. (A PostgreSQL database is never created.)
enum class MissingDatabase { Create, Refuse };

// Opens the store a --db value names: "postgresql://…" or "postgres://…" for PostgreSQL, anything
// else a SQLite file path. Creates the schema when missing. Throws StoreError when it cannot, with
// the text "no database at PATH" for a missing SQLite file that `missing` refuses.
std::unique_ptr<Store> OpenStore(const std::string& location,
                                 MissingDatabase missing = MissingDatabase::Create);

}  // namespace Backend
