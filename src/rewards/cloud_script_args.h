// The argument records of the wallet's cloud scripts, with the keys the scripts read.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

// "AddGameCurrency": credits Amount diamonds to the account PlayFabID. `source` names the budget
// the server counts the award under ("level", "daily", "wheel", "referral", "offer:ITEMID").
struct GameCurrencyArgs {
    std::string rewaedType = "dimonds";
    int Amount = 0;
    std::string PlayFabID;
    std::string source;

    nlohmann::json ToJson() const {
        return {{"rewaedType", rewaedType}, {"Amount", Amount}, {"PlayFabID", PlayFabID},
                {"source", source}};
    }
};

// "GetCashOut": the client's view of the balance and the e-mail the payout goes to (the server
// cashes out its own balance).
struct CashOutArgs {
    std::string bitcoinAmount;
    int userDimonds = 0;
    std::string coinemail;

    nlohmann::json ToJson() const {
        return {{"bitcoinAmount", bitcoinAmount}, {"userDimonds", userDimonds},
                {"coinemail", coinemail}};
    }
};
