// The Store on one SQLite file (WAL, synchronous=FULL, BEGIN IMMEDIATE): the embedded server and a
// single orbelle-backend. An acknowledged write has reached the disk.
#pragma once

#include <memory>
#include <string>

#include "backend/store.h"

namespace Backend {
namespace Sqlite {
class Pool;
}

// Safe to call from any number of threads, and from several processes on the same file: each
// call borrows a connection of its own from a pool. Writes take one in-process lock and SQLite's
// write lock (waiting up to 5 s for another process); reads run beside them on a snapshot.
//
// Amounts: a negative amount or unit, or a credit that would take a balance past INT64_MAX,
// throws StoreError and changes nothing; a daily total that would pass INT64_MAX counts as over
// the budget (or cap). UpdateUserData on an account that does not exist throws StoreError.
class SqliteStore : public Store {
  public:
    // Opens the file (made when missing, unless `missing` refuses: then "no database at PATH") and
    // creates the schema; throws StoreError when it cannot (a folder that does not exist, a file
    // that is not a database, ":memory:" or an empty path).
    explicit SqliteStore(const std::string& path,
                         MissingDatabase missing = MissingDatabase::Create);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    LoginRecord FindOrCreateAccount(const std::string& customId, const std::string& newPlayFabId,
                                    int64_t nowUnix) override;
    std::optional<Account> AccountById(const std::string& playFabId) override;
    std::optional<Account> AccountByCustomId(const std::string& customId) override;
    void AddSession(const std::string& ticketHash, const std::string& playFabId,
                    int64_t expiresUnix, int64_t nowUnix) override;
    std::optional<SessionRecord> FindSession(const std::string& ticketHash,
                                             int64_t nowUnix) override;

    std::map<std::string, int64_t> Balances(const std::string& playFabId) override;
    CreditResult Credit(const CreditRequest& request) override;
    bool Grant(const std::string& playFabId, const std::string& currency, int64_t amount) override;
    ReferralOutcome Refer(const ReferralRequest& request) override;
    std::optional<std::string> ReferrerOf(const std::string& callerId) override;
    CashOutResult CashOut(const CashOutRequest& request) override;

    void LinkZbd(const std::string& playFabId, const ZbdLink& link) override;
    std::optional<ZbdLink> ZbdLinkOf(const std::string& playFabId) override;
    bool ClaimAuthCode(const std::string& codeHash, int64_t nowUnix) override;
    WithdrawalBooking BookWithdrawal(const WithdrawalRequest& request) override;
    bool SettleWithdrawal(const std::string& reference, Settlement settlement,
                          int64_t nowUnix) override;
    std::vector<Withdrawal> Withdrawals(const std::optional<std::string>& playFabId,
                                        bool pendingOnly) override;
    SandboxPayment RecordSandboxPayment(const SandboxPayment& payment) override;
    std::optional<SandboxPayment> SandboxPaymentByInternalId(
        const std::string& internalId) override;
    std::vector<SandboxPayment> SandboxPayments() override;

    std::map<std::string, UserDataEntry> UserData(const std::string& playFabId) override;
    uint32_t UserDataVersion(const std::string& playFabId) override;
    uint32_t UpdateUserData(const std::string& playFabId,
                            const std::map<std::string, std::optional<std::string>>& changes,
                            const std::string& permission, int64_t nowUnix) override;

    std::map<std::string, std::string> TitleData() override;
    void SetTitleData(const std::string& key, const std::string& value) override;
    void AddMissingTitleData(const std::map<std::string, std::string>& defaults) override;
    void AddNews(const NewsItem& item) override;
    std::vector<NewsItem> LatestNews(int count) override;
    size_t NewsCount() override;

    std::vector<Payout> Payouts(const std::optional<std::string>& playFabId) override;

  private:
    std::unique_ptr<Sqlite::Pool> pool;
};

}  // namespace Backend
