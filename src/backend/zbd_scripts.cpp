// "getUserData" and "withdraw": every check before ZBD is called, the debit booked before the
// payment is sent, and a payment of unknown outcome kept pending until ZBD can tell.
#include "backend/zbd_scripts.h"

#include "backend/backend_crypto.h"
#include "backend/cloud_scripts.h"

namespace Backend {
namespace {

using nlohmann::json;

// Links a player's account to a ZBD user and pays points out to that user. GetUserData checks the
// arguments, claims the login code, exchanges it for tokens, fetches the user and stores the link
// that Withdraw later requires. Withdraw books the debit in the store under a fresh reference,
// sends the payment with that same reference, then settles the booking as paid or refunded. When
// the outcome is unclear the booking stays pending, and SettlePending looks it up by reference on
// a later call. The store holds all state between calls.
constexpr size_t kMaxCodeLength = 512;
// Far above any balance, far enough below INT64_MAX / kMsatPerPoint.
constexpr int64_t kLargestWithdrawal = 1'000'000'000'000;

// A refusal leaves the result empty and fills the reason, while WithdrawAnswer reports even its
// failures as a result with success false.
ScriptOutcome Refuse(std::string reason) {
    return {std::nullopt, std::move(reason)};
}

ScriptOutcome WithdrawAnswer(bool success, const std::string& message) {
    return {json{{"type", "withdraw"}, {"success", success}, {"data", message}}, std::nullopt};
}

// A missing field and one that is not a string both come back as none, so callers need a single
// check.
std::optional<std::string> TextField(const json& args, const char* name) {
    auto it = args.find(name);
    if (it == args.end() || !it->is_string()) {
        return std::nullopt;
    }
    return it->get<std::string>();
}

bool IsPrintableAscii(const std::string& text) {
    for (char c : text) {
        // The space (0x20) is refused too. Bytes from 0x80 up fail either way: they are negative
        // where char is signed, and at least 0x7f where it is not.
        if (c <= 0x20 || c >= 0x7f) {
            return false;
        }
    }
    return true;
}

// The "amount" of the argument record when it is a whole number in range.
std::optional<int64_t> WithdrawalAmount(const json& args) {
    if (!args.is_object()) {
        return std::nullopt;
    }
    auto it = args.find("amount");
    // JSON 5.0 is a float and "5" a string, so both are refused; 5 passes.
    if (it == args.end() || !it->is_number_integer()) {
        return std::nullopt;
    }
    // Unsigned values are compared as uint64_t before the cast, so a number above INT64_MAX is
    // refused instead of wrapping to a negative one.
    if (it->is_number_unsigned()) {
        uint64_t value = it->get<uint64_t>();
        if (value < 1 || value > static_cast<uint64_t>(kLargestWithdrawal)) {
            return std::nullopt;
        }
        return static_cast<int64_t>(value);
    }
    int64_t value = it->get<int64_t>();
    if (value < 1 || value > kLargestWithdrawal) {
        return std::nullopt;
    }
    return value;
}

// Points can be shown as sats because kMsatPerPoint is 1000, and 1000 millisatoshi make one
// satoshi.
std::string Sats(int64_t points) {
    return std::to_string(points) + (points == 1 ? " sat" : " sats");
}

}  // namespace

// The store and the limits are held by reference, so both must outlive this object.
ZbdScripts::ZbdScripts(Store& s, const Limits& l, std::optional<ZbdClient> c, std::string key,
                       std::optional<int64_t> unfoundRefund)
    : store(s),
      limits(l),
      client(std::move(c)),
      tokenKeyHex(std::move(key)),
      unfoundRefundSeconds(unfoundRefund) {}

ScriptOutcome ZbdScripts::GetUserData(const json& args, const ScriptCall& call) const {
    if (!client) {
        return Refuse("The ZBD login is not set up on this server.");
    }
    if (!args.is_object()) {
        return Refuse("getUserData needs its argument record as an object.");
    }
    // The client's client_id and redirect_uri are ignored: the exchange uses this server's own.
    if (auto grant = TextField(args, "grant_type"); grant && *grant != "authorization_code") {
        // Reached when grant_type is a string with another value; an absent or non-string one is
        // let through.
        return Refuse("grant_type must be \"authorization_code\".");
    }
    std::optional<std::string> code = TextField(args, "code");
    if (!code || code->empty()) {
        return Refuse("code is missing: the ZBD login was not approved.");
    }
    // The format checks on code and verifier come before the claim, so a malformed request does
    // not use up the code.
    if (code->size() > kMaxCodeLength || !IsPrintableAscii(*code)) {
        return Refuse("code must be at most " + std::to_string(kMaxCodeLength) +
                      " printable characters.");
    }
    std::optional<std::string> verifier = TextField(args, "code_verifier");
    if (!verifier || !IsCodeVerifier(*verifier)) {
        return Refuse(
            "code_verifier must be 43 to 128 characters of A-Z, a-z, 0-9, \"-\", \".\", \"_\" and "
            "\"~\".");
    }
    // Claimed before the exchange, so a replayed or racing second use never reaches ZBD.
    if (!store.ClaimAuthCode(Sha256Hex(*code), call.nowUnix)) {
        return Refuse("This ZBD login code has already been used; log in with ZBD again.");
    }
    // From here on a failure leaves the code claimed, and the player has to log in again for a new
    // one.
    ZbdAnswer<ZbdTokens> tokens = client->ExchangeCode(*code, *verifier);
    if (!tokens.value) {
        return Refuse(tokens.problem);
    }
    // Nothing is linked until both ZBD calls have succeeded, so a failure here leaves the
    // account's link as it was.
    ZbdAnswer<ZbdUser> user = client->FetchUser(tokens.value->accessToken);
    if (!user.value) {
        return Refuse(user.problem);
    }
    // The lifetime in seconds becomes an absolute time: a token with expiresIn 3600 received at
    // 1000 is stored with expires_at 4600.
    json sealed = {{"access_token", tokens.value->accessToken},
                   {"refresh_token", tokens.value->refreshToken},
                   {"token_type", tokens.value->tokenType},
                   {"scope", tokens.value->scope},
                   {"expires_at", call.nowUnix + tokens.value->expiresIn}};
    store.LinkZbd(call.callerId, ZbdLink{user.value->id, user.value->gamertag,
                                         Seal(tokenKeyHex, sealed.dump()), call.nowUnix});
    // The answer carries the e-mail and gamertag; the tokens go into the sealed part of the link
    // and are not returned.
    return {json{{"type", "getUserData"},
                 {"success", true},
                 {"data", {{"email", user.value->email}, {"gamertag", user.value->gamertag}}}},
            std::nullopt};
}

ScriptOutcome ZbdScripts::Withdraw(const json& args, const ScriptCall& call) const {
    std::optional<ZbdLink> link = store.ZbdLinkOf(call.callerId);
    // The payee is taken from the stored link, not from the arguments, so without a link there is
    // nobody to pay.
    if (!link) {
        return WithdrawAnswer(false, kPleaseLogin);
    }
    std::optional<int64_t> requested = WithdrawalAmount(args);
    if (!requested) {
        return WithdrawAnswer(false, "amount must be a whole number from 1 to " +
                                         std::to_string(kLargestWithdrawal) + ".");
    }
    int64_t amount = *requested;
    if (!client) {
        return WithdrawAnswer(false, "Withdrawals are not set up on this server.");
    }
    // An earlier payment that has since failed gives its points back before this one is judged.
    SettlePending(call.callerId, call.nowUnix);

    WithdrawalRequest request;
    request.playFabId = call.callerId;
    request.zbdUserId = link->zbdUserId;
    // This reference ties the booking, the payment and later lookups together, so the same value
    // must go to the store and to ZBD.
    request.reference = RandomUuid();
    request.points = amount;
    request.msatPerPoint = kMsatPerPoint;
    request.day = call.serverDay;
    request.nowUnix = call.nowUnix;
    request.accountDailyCap = limits.dailyWithdrawPerAccount;
    request.zbdUserDailyCap = limits.dailyWithdrawPerZbdUser;
    // Booking before paying means that an interruption after the payment is sent still leaves a
    // record to settle. The balance and both daily caps are judged in this one store call.
    WithdrawalBooking booking = store.BookWithdrawal(request);
    using Outcome = WithdrawalBooking::Outcome;
    // Booked is the one outcome that goes on to the payment; the others return before ZBD is asked
    // to pay.
    switch (booking.outcome) {
        case Outcome::Booked:
            break;
        case Outcome::OverBalance:
            return WithdrawAnswer(false, "NOT ENOUGH BALANCE! You have " +
                                             Sats(booking.balanceBefore) + " to withdraw.");
        case Outcome::AccountCapReached:
            return WithdrawAnswer(false, "Today's withdrawal limit of " +
                                             Sats(limits.dailyWithdrawPerAccount) +
                                             " is reached; " + Sats(booking.capLeft) +
                                             " can still be withdrawn today.");
        case Outcome::ZbdUserCapReached:
            return WithdrawAnswer(false, "Today's limit of " +
                                             Sats(limits.dailyWithdrawPerZbdUser) +
                                             " to this ZBD account is reached; " +
                                             Sats(booking.capLeft) + " can still be sent today.");
        case Outcome::NoAccount:
            return WithdrawAnswer(false, "The account does not exist.");
    }
    // ZBD is paid in millisatoshi: 250 points become 250000.
    PaymentReport report = client->Pay(request.reference, link->zbdUserId, amount * kMsatPerPoint,
                                       "Orbelle withdrawal");
    switch (report.state) {
        case PaymentState::Paid:
            store.SettleWithdrawal(request.reference, Settlement::Paid, call.nowUnix);
            return WithdrawAnswer(
                true, Sats(amount) + " sent to your ZBD account " + link->gamertag + ".");
        // A definite failure is the only report that refunds at once, since the points were
        // debited at booking.
        case PaymentState::Failed:
            store.SettleWithdrawal(request.reference, Settlement::Refunded, call.nowUnix);
            return WithdrawAnswer(false, "The payment failed (" + report.detail + "); your " +
                                             Sats(amount) + " are back in your balance.");
        case PaymentState::Unknown:
        // Even NotFound is treated as undecided right after sending; refunding now could give
        // points back for a payment that still arrives.
        case PaymentState::NotFound:
            break;
    }
    // Success is false although the payment may have gone through; the points stay debited until
    // Settle gets a clear report.
    return WithdrawAnswer(false, "ZBD has not confirmed the payment of " + Sats(amount) +
                                     " yet; it is checked again on your next visit and your "
                                     "balance is given back if it did not go through.");
}

// With no playFabId the pending withdrawals of all accounts are checked. Without a client nothing
// can be looked up, so all stay pending.
int ZbdScripts::SettlePending(const std::optional<std::string>& playFabId, int64_t nowUnix) const {
    if (!client) {
        return 0;
    }
    int settled = 0;
    for (const Withdrawal& withdrawal : store.Withdrawals(playFabId, true)) {
        // Counts a withdrawal only if this call settled it; those left pending are asked about
        // again next time.
        if (Settle(withdrawal, client->Lookup(withdrawal.reference), nowUnix)) {
            ++settled;
        }
    }
    return settled;
}

// Passes on the store's own answer, so a final report alone does not make the result true.
bool ZbdScripts::Settle(const Withdrawal& withdrawal, const PaymentReport& report,
                        int64_t nowUnix) const {
    switch (report.state) {
        case PaymentState::Paid:
            return store.SettleWithdrawal(withdrawal.reference, Settlement::Paid, nowUnix);
        case PaymentState::Failed:
            return store.SettleWithdrawal(withdrawal.reference, Settlement::Refunded, nowUnix);
        case PaymentState::NotFound:
            // A payment still in flight may not be known yet; past the grace time it never came.
            // Without a grace time "not found" proves nothing: an operator settles it.
            if (unfoundRefundSeconds && nowUnix - withdrawal.createdUnix >= *unfoundRefundSeconds) {
                // With a grace time of 600, a withdrawal booked at 1000 stays pending at 1599 and
                // is refunded from 1600 on.
                return store.SettleWithdrawal(withdrawal.reference, Settlement::Refunded, nowUnix);
            }
            return false;
        case PaymentState::Unknown:
            return false;
    }
    return false;
}

}  // namespace Backend
