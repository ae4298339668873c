// The Store on a PostgreSQL database (libpq): several orbelle-backend processes behind a load
// balancer share one database. Every operation is one transaction on a pooled connection.
#pragma once

#include <memory>
#include <string>

#include "backend/store.h"

namespace Backend {
namespace Pg {
class Pool;
}

// Safe to call from any number of threads and processes at once: each call borrows a connection
// of its own from a pool (made on demand, so up to one per concurrent caller; mind the server's
// max_connections). The rules that must hold across servers lock the account's row (SELECT ...
// FOR UPDATE) and are backed by unique keys; serialization failures and deadlocks are retried.
//
// Amounts: a negative amount or unit, or a credit that would take a balance past INT64_MAX,
// throws StoreError and changes nothing; a daily total that would pass INT64_MAX counts as over
// the budget (or cap). UpdateUserData on an account that does not exist throws StoreError, and so
// does text PostgreSQL cannot hold (a NUL character, invalid UTF-8).
class PostgresStore : public Store {
  public:
    // Connects to `connectionString` ("postgresql://user@host/db", any libpq form) and creates
    // the schema when missing, safely while other processes do the same; throws StoreError when
    // it cannot.
    explicit PostgresStore(const std::string& connectionString);
    ~PostgresStore() override;
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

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
    std::unique_ptr<Pg::Pool> pool;
};

}  // namespace Backend
