// The operator's commands of orbelle-backend on a store: title data, news, accounts, payouts and
// grants. Parsed before the store is opened, so bad usage never touches a database.
#pragma once

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "backend/store.h"

namespace Backend {

// The words do not form a command (orbelle-backend exits 2).
struct AdminUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The command was well formed but could not be done, e.g. an unknown account (exits 1).
struct AdminFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct AdminCommand {
    enum class Kind { SetTitleData, ListTitleData, AddNews, ShowAccount, ListPayouts, Grant } kind;
    // The command's operands in the order they are written (key and value, title and body, …).
    std::vector<std::string> operands;
    int64_t amount = 0;
};

// True when `word` starts an admin command ("title-data", "news", "accounts", "payouts", "grant").
bool IsAdminCommand(const std::string& word);
// Throws AdminUsageError naming what is wrong.
AdminCommand ParseAdminCommand(const std::vector<std::string>& words);
// Runs `command` on `store` (`nowUnix` dates a news item) and prints its answer on `out`. Throws
// AdminFailure, or StoreError when the database fails.
void RunAdminCommand(const AdminCommand& command, Store& store, int64_t nowUnix, std::ostream& out);

// The usage text of the admin commands, one per line.
const char* AdminUsage();

}  // namespace Backend
