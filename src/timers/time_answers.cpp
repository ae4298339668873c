// Strict readers of the time answers.
#include "timers/time_answers.h"

#include <nlohmann/json.hpp>

#include "engine/json_text.h"
#include "timers/clock_text.h"
#include "timers/iso_date_time.h"

namespace {

// Turns the raw bodies of the two time services into typed values, or into an empty optional with
// the reason in `why`. Both parsers check the outer form first and leave the calendar to
// ParseOffsetDateTime, one through IsDateText and the other directly. QuotedExcerpt renders the
// refused text for that reason. The limit counts bytes read, so the result can be longer: a line
// break is written as two characters.
constexpr size_t kExcerptLength = 60;

bool IsDateText(std::string_view text) {
    // The calendar check is the ISO reader's; any valid time of day will do for it.
    return text.size() == 10 && ParseOffsetDateTime(std::string(text) + "T00:00:00Z").has_value();
}

}  // namespace

std::string QuotedExcerpt(std::string_view body) {
    std::string shown = "\"";
    for (size_t i = 0; i < body.size() && i < kExcerptLength; ++i) {
        char c = body[i];
        if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
            // Control bytes, and bytes of multi-byte letters that the cut could split.
            shown += '?';
        } else {
            shown += c;
        }
    }
    shown += body.size() > kExcerptLength ? "\"…" : "\"";
    return shown;
}

std::optional<MakerTime> ParseMakerTimeAnswer(std::string_view body, std::string& why) {
    std::string_view line = body;
    if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n") {
        line.remove_suffix(2);
    } else if (!line.empty() && line.back() == '\n') {
        line.remove_suffix(1);
    }
    size_t slash = line.find('/');
    // Ten date characters, the slash and eight time characters make 19: in 2023-05-14/13:45:10 the
    // slash is at index 10 and the time starts at 11. The length test also comes before
    // substr(11), which throws on a shorter text.
    if (line.size() != 19 || slash != 10 || !IsDateText(line.substr(0, 10)) ||
        !ParseTimeOfDay(line.substr(11))) {
        why = body.empty()
                  ? std::string("the answer is empty")
                  : "the answer is not one YYYY-MM-DD/HH:MM:SS line: " + QuotedExcerpt(body);
        return std::nullopt;
    }
    return MakerTime{std::string(line.substr(0, 10)), std::string(line.substr(11))};
}

std::optional<TimeInstant> ParseWorldTimeAnswer(std::string_view body, std::string& why) {
    std::optional<nlohmann::json> read = Engine::ParseJsonText(body);
    if (!read || !read->is_object()) {
        why = "the answer is not a JSON object: " + QuotedExcerpt(body);
        return std::nullopt;
    }
    const nlohmann::json& parsed = *read;
    auto member = parsed.find("datetime");
    if (member == parsed.end() || !member->is_string()) {
        why = "the answer has no \"datetime\" string: " + QuotedExcerpt(body);
        return std::nullopt;
    }
    // A reference into `read`, which lives until the function returns.
    const std::string& text = member->get_ref<const std::string&>();
    auto instant = ParseOffsetDateTime(text);
    if (!instant) {
        why = "\"datetime\" is not an ISO 8601 date-time with offset: " + QuotedExcerpt(text);
        return std::nullopt;
    }
    return instant;
}
