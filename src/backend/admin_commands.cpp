// The admin subcommands: parsing with clear usage errors, and running them on a store.
#include "backend/admin_commands.h"

#include <charconv>

#include "backend/limits.h"
#include "backend/playfab_envelope.h"
#include "backend/title_content.h"

namespace Backend {
namespace {

// A grant above this is surely a typing slip.
constexpr int64_t kMaxGrant = 1'000'000'000'000;

// Both bounds are inclusive and count the command's own words: "title-data set KEY VALUE" is 4,
// and "payouts list [ID]" is 2 to 3.
void NeedCount(const std::vector<std::string>& words, size_t lowest, size_t highest,
               const char* usage) {
    if (words.size() < lowest || words.size() > highest) {
        throw AdminUsageError(std::string("usage: orbelle-backend ") + usage);
    }
}

int64_t ParseGrantAmount(const std::string& text) {
    int64_t amount = 0;
    auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), amount);
    // from_chars stops at the first character it cannot use, so the end must be compared too:
    // "12x" would otherwise pass as 12. Empty text, a leading space or plus sign, and values too
    // large for int64_t are refused as well.
    if (problem != std::errc() || end != text.data() + text.size() || amount < 1 ||
        amount > kMaxGrant) {
        throw AdminUsageError("AMOUNT must be a whole number from 1 to " +
                              std::to_string(kMaxGrant) + ", not \"" + text + "\"");
    }
    return amount;
}

void PrintAccount(const Account& account, Store& store, std::ostream& out) {
    out << "id: " << account.playFabId << '\n'
        << "custom id: " << account.customId << '\n'
        << "created: " << PlayFabDate(account.createdUnix) << '\n';
    std::map<std::string, int64_t> balances = store.Balances(account.playFabId);
    // try_emplace leaves an existing balance alone and only fills gaps, so an account that never
    // held PT still prints "PT: 0". The map is sorted, so LC comes before PT.
    balances.try_emplace("LC", 0);
    balances.try_emplace("PT", 0);
    for (const auto& [currency, amount] : balances) {
        out << currency << ": " << amount << '\n';
    }
    if (std::optional<ZbdLink> link = store.ZbdLinkOf(account.playFabId)) {
        out << "zbd: " << link->gamertag << " (" << link->zbdUserId << "), linked "
            << PlayFabDate(link->linkedUnix) << '\n';
    }
}

}  // namespace

bool IsAdminCommand(const std::string& word) {
    // Looks at the first word only. The list must match the first words ParseAdminCommand handles,
    // so a new command has to be added in both, and in AdminUsage.
    return word == "title-data" || word == "news" || word == "accounts" || word == "payouts" ||
           word == "grant";
}

// Works without a store: each mistake in the words throws AdminUsageError before anything is
// opened or changed here. RunAdminCommand relies on this and indexes the operands without counting
// them again.
AdminCommand ParseAdminCommand(const std::vector<std::string>& words) {
    // Absent words become empty strings, so a bare "title-data" matches no branch and ends in the
    // unknown-command error instead of reading past the end.
    const std::string first = words.empty() ? "" : words[0];
    const std::string second = words.size() > 1 ? words[1] : "";
    // ListTitleData is the starting value, which is why the "title-data list" branch only checks
    // the count.
    AdminCommand command{AdminCommand::Kind::ListTitleData, {}, 0};
    if (first == "title-data" && second == "set") {
        NeedCount(words, 4, 4, "title-data set KEY VALUE");
        if (words[2].empty()) {
            throw AdminUsageError("title-data set wants a non-empty KEY");
        }
        // Values for internal keys are checked before they can be stored; for other keys any value
        // is accepted, even an empty one.
        if (IsInternalTitleDataKey(words[2])) {
            if (std::string problem = InternalTitleDataProblem(words[2], words[3]);
                !problem.empty()) {
                throw AdminUsageError(problem);
            }
        }
        command = {AdminCommand::Kind::SetTitleData, {words[2], words[3]}, 0};
    } else if (first == "title-data" && second == "list") {
        NeedCount(words, 2, 2, "title-data list");
    } else if (first == "news" && second == "add") {
        NeedCount(words, 4, 4, "news add \"TITLE\" \"BODY\"");
        if (words[2].empty()) {
            throw AdminUsageError("news add wants a non-empty TITLE");
        }
        command = {AdminCommand::Kind::AddNews, {words[2], words[3]}, 0};
    } else if (first == "accounts" && second == "show") {
        NeedCount(words, 3, 3, "accounts show ID");
        command = {AdminCommand::Kind::ShowAccount, {words[2]}, 0};
    } else if (first == "payouts" && second == "list") {
        NeedCount(words, 2, 3, "payouts list [ID]");
        // Copies whatever follows the two command words: nothing for "payouts list", one id for
        // "payouts list ID".
        command = {AdminCommand::Kind::ListPayouts, {words.begin() + 2, words.end()}, 0};
    } else if (first == "grant") {
        // grant has no second command word, so words[1] is already the account id and is not
        // compared with anything.
        NeedCount(words, 4, 4, "grant ID LC|PT AMOUNT");
        if (words[2] != "LC" && words[2] != "PT") {
            throw AdminUsageError("grant wants the currency LC or PT, not \"" + words[2] + "\"");
        }
        command = {AdminCommand::Kind::Grant, {words[1], words[2]}, ParseGrantAmount(words[3])};
    } else {
        throw AdminUsageError("unknown command \"" + first + (second.empty() ? "" : " " + second) +
                              "\"; see orbelle-backend --help");
    }
    return command;
}

// Unknown accounts throw AdminFailure before anything is printed. The switch has no default, so a
// new Kind without a case here would do nothing and print nothing.
void RunAdminCommand(const AdminCommand& command, Store& store, int64_t nowUnix,
                     std::ostream& out) {
    const std::vector<std::string>& operands = command.operands;
    switch (command.kind) {
        case AdminCommand::Kind::SetTitleData:
            store.SetTitleData(operands[0], operands[1]);
            out << "title data " << operands[0] << " set"
                << (IsInternalTitleDataKey(operands[0]) ? "; servers use it from their next start"
                                                        : "")
                << '\n';
            return;
        case AdminCommand::Kind::ListTitleData:
            for (const auto& [key, value] : store.TitleData()) {
                out << key << '\t' << value << '\n';
            }
            return;
        case AdminCommand::Kind::AddNews: {
            // The same nowUnix goes into the id and the item's date, so the two agree.
            NewsItem item{NewsIdFor(operands[0], operands[1], nowUnix), operands[0], operands[1],
                          nowUnix};
            store.AddNews(item);
            out << "news " << item.newsId << " added\n";
            return;
        }
        case AdminCommand::Kind::ShowAccount: {
            std::optional<Account> account = store.AccountById(operands[0]);
            if (!account) {
                throw AdminFailure("no account has the id " + operands[0]);
            }
            PrintAccount(*account, store, out);
            return;
        }
        case AdminCommand::Kind::ListPayouts: {
            // Left empty, it asks the store for everyone's entries. An id given here is not looked
            // up as an account first, unlike in "accounts show".
            std::optional<std::string> only;
            if (!operands.empty()) {
                only = operands[0];
            }
            for (const Payout& payout : store.Payouts(only)) {
                out << payout.id << '\t' << payout.playFabId << '\t' << payout.kind << '\t'
                    << payout.amount << ' ' << payout.unit << '\t' << payout.to << '\t'
                    << payout.day << '\t' << PlayFabDate(payout.createdUnix) << '\n';
            }
            // Withdrawals carry their state and the id their payment has at ZBD.
            for (const Withdrawal& withdrawal : store.Withdrawals(only, false)) {
                // The leading w tells withdrawals from payouts, as both share the first column:
                // payout 7 prints as 7, withdrawal 7 as w7. The first seven columns line up with
                // the payout rows; status and reference follow as two more.
                out << 'w' << withdrawal.id << '\t' << withdrawal.playFabId << "\twithdraw\t"
                    << withdrawal.amountMsat << " msat\t" << withdrawal.zbdUserId << '\t'
                    << withdrawal.day << '\t' << PlayFabDate(withdrawal.createdUnix) << '\t'
                    << withdrawal.status << '\t' << withdrawal.reference << '\n';
            }
            // What the ZBD sandbox received, as a real ZBD would have paid it out.
            if (!only) {
                for (const SandboxPayment& paid : store.SandboxPayments()) {
                    out << "zbd-sandbox\t" << paid.paymentId << "\treceived\t" << paid.amountMsat
                        << " msat\t" << paid.gamertag << " (" << paid.zbdUserId << ")\t"
                        << PlayFabDate(paid.createdUnix) << '\t' << paid.internalId << '\n';
                }
            }
            return;
        }
        case AdminCommand::Kind::Grant:
            // Grant returning false is taken to mean that the account does not exist.
            if (!store.Grant(operands[0], operands[1], command.amount)) {
                throw AdminFailure("no account has the id " + operands[0]);
            }
            // The balance is read again after the grant, so it includes the amount just added.
            out << "granted " << command.amount << ' ' << operands[1] << " to " << operands[0]
                << "; balance " << store.Balances(operands[0])[operands[1]] << '\n';
            return;
    }
}

const char* AdminUsage() {
    return "  orbelle-backend [--db LOCATION] title-data set KEY VALUE\n"
           "  orbelle-backend [--db LOCATION] title-data list\n"
           "  orbelle-backend [--db LOCATION] news add \"TITLE\" \"BODY\"\n"
           "  orbelle-backend [--db LOCATION] accounts show ID\n"
           "  orbelle-backend [--db LOCATION] payouts list [ID]\n"
           "  orbelle-backend [--db LOCATION] grant ID LC|PT AMOUNT\n";
}

}  // namespace Backend
