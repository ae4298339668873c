// Reading the prizes from content/rewards.json.
#include "rewards/reward_table.h"

#include <nlohmann/json.hpp>

#include "engine/content.h"
#include "engine/json_text.h"
#include "engine/log.h"

namespace {

using nlohmann::json;

// Turns the prize file into a checked RewardContent, all or nothing. The helpers each validate one
// part of the JSON and throw a Problem that says what is wrong; ParseRewardContent catches it,
// puts the file name in front and returns none, so one bad entry rejects the table and the wheel
// together. LoadRewardContent logs such a failure and gives empty content instead.
constexpr const char* kFileName = "rewards.json";

struct Problem {
    std::string text;
};

// `where` is the entry's path, so a bad third reward reads "rewards[2].amount must be a whole
// number from 0 to 1000000". A value written 5.0 is refused, since the parser holds it as a float.
// The range is tested as int64_t, before the cast to int could cut a large value down.
int AmountOf(const json& entry, const std::string& where) {
    const json* amount = entry.contains("amount") ? &entry["amount"] : nullptr;
    if (!amount || !amount->is_number_integer() || amount->get<int64_t>() < 0 ||
        amount->get<int64_t>() > kLargestRewardAmount) {
        throw Problem{where + ".amount must be a whole number from 0 to " +
                      std::to_string(kLargestRewardAmount)};
    }
    return static_cast<int>(amount->get<int64_t>());
}

// The result refers into `document`, which must outlive it.
const json& ArrayMember(const json& document, const char* key) {
    if (!document.contains(key) || !document[key].is_array()) {
        throw Problem{std::string(key) + " must be a list"};
    }
    return document[key];
}

WheelPiece PieceOf(const json& entry, int index) {
    std::string where = "wheel[" + std::to_string(index) + "]";
    if (!entry.is_object()) {
        throw Problem{where + " must be an object"};
    }
    WheelPiece piece;
    piece.Index = index;
    piece.Amount = AmountOf(entry, where);
    if (!entry.contains("label") || !entry["label"].is_string() ||
        entry["label"].get<std::string>().empty()) {
        throw Problem{where + ".label must be a non-empty text"};
    }
    piece.Label = entry["label"].get<std::string>();
    // The negated range would also refuse a NaN, which fails both comparisons.
    if (!entry.contains("chance") || !entry["chance"].is_number() ||
        !(entry["chance"].get<double>() >= 0 && entry["chance"].get<double>() <= 100)) {
        throw Problem{where + ".chance must be a number from 0 to 100"};
    }
    piece.Chance = entry["chance"].get<float>();
    return piece;
}

}  // namespace

std::optional<RewardContent> ParseRewardContent(const std::string& text, std::string* error) {
    try {
        std::string problem;
        std::optional<json> read = Engine::ParseJsonText(text, &problem);
        if (!read) {
            throw Problem{problem};
        }
        const json& document = *read;
        if (!document.is_object()) {
            throw Problem{"the file must hold an object"};
        }
        // Filled locally, so a throw midway discards the entries already added.
        RewardContent content;
        const json& rewards = ArrayMember(document, "rewards");
        for (size_t i = 0; i < rewards.size(); ++i) {
            std::string where = "rewards[" + std::to_string(i) + "]";
            if (!rewards[i].is_object()) {
                throw Problem{where + " must be an object"};
            }
            content.table.rewards.push_back({AmountOf(rewards[i], where)});
        }
        const json& wheel = ArrayMember(document, "wheel");
        for (size_t i = 0; i < wheel.size(); ++i) {
            // A bad piece throws rather than being skipped, so `Index` matches the piece's
            // position in the vector.
            content.wheel.push_back(PieceOf(wheel[i], static_cast<int>(i)));
        }
        return content;
    } catch (const Problem& problem) {
        // `error` may be null; both handlers then fall through to the empty result.
        if (error) {
            *error = std::string(kFileName) + ": " + problem.text;
        }
    } catch (const json::exception& e) {
        if (error) {
            *error = std::string(kFileName) + " is not valid JSON: " + e.what();
        }
    }
    return std::nullopt;
}

RewardContent LoadRewardContent(const Engine::Content& content) {
    std::optional<std::string> text = content.ReadText(kFileName);
    if (!text) {
        Engine::Log::Error(std::string("Cannot read ") + kFileName +
                           ": the daily reward and the spin wheel pay nothing");
        return {};
    }
    std::string error;
    std::optional<RewardContent> parsed = ParseRewardContent(*text, &error);
    if (!parsed) {
        // `error` already starts with the file name.
        Engine::Log::Error(error + "; the daily reward and the spin wheel pay nothing");
        return {};
    }
    return *parsed;
}
