// Readers of the two time services' answers. Both refuse anything that is not exactly the
// expected form (an HTML error page, a captive portal's login page), saying why.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "timers/iso_date_time.h"

struct MakerTime {
    // "YYYY-MM-DD" and "HH:MM:SS", as the maker's endpoint wrote them.
    std::string date;
    std::string time;
};

// The maker's /timemanager.php answer: one line "YYYY-MM-DD/HH:MM:SS" (one trailing line break is
// allowed), a real date and time of day. None, with `why` set, otherwise.
std::optional<MakerTime> ParseMakerTimeAnswer(std::string_view body, std::string& why);

// The world-time service's /api/ip answer: a JSON object whose "datetime" member is a string in
// ISO 8601 form with an offset (ParseOffsetDateTime). None, with `why` set, otherwise.
std::optional<TimeInstant> ParseWorldTimeAnswer(std::string_view body, std::string& why);

// The start of an answer for a log line, quoted: at most 60 bytes, line breaks as "\n" and
// "\r", other control bytes and non-ASCII bytes as "?".
std::string QuotedExcerpt(std::string_view body);
