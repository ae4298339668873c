// Reading the time services' answers: ISO 8601 date-times with 0–9 fraction digits and Z or an
// offset, the maker's one line, the world-time JSON, and what must be refused.
#include <gtest/gtest.h>

#include "engine/device_clock.h"
#include "timers/iso_date_time.h"
#include "timers/time_answers.h"

namespace {

using std::chrono::microseconds;

TimeInstant Utc(const char* text) {
    return ToInstant(*Engine::ParseIso8601(text));
}

TEST(OffsetDateTime, FractionsAndZonesNameTheSameInstant) {
    struct Case {
        const char* text;
        const char* utc;
        long long extraMicros;
    };
    const Case cases[] = {
        {"2023-02-22T17:25:13-05:00", "2023-02-22T22:25:13Z", 0},
        {"2023-02-22T17:25:13.4-05:00", "2023-02-22T22:25:13Z", 400000},
        {"2023-02-22T17:25:13.477-05:00", "2023-02-22T22:25:13Z", 477000},
        {"2023-02-22T17:25:13.477048-05:00", "2023-02-22T22:25:13Z", 477048},
        // Digits past the microsecond are dropped.
        {"2023-02-22T17:25:13.477048999-05:00", "2023-02-22T22:25:13Z", 477048},
        {"2023-02-22T22:25:13Z", "2023-02-22T22:25:13Z", 0},
        {"2023-02-22T22:25:13.5Z", "2023-02-22T22:25:13Z", 500000},
        {"2023-02-23T03:55:13+05:30", "2023-02-22T22:25:13Z", 0},
        {"2027-01-01T00:30:00+01:00", "2026-12-31T23:30:00Z", 0},
        {"2024-02-29T00:00:00-00:00", "2024-02-29T00:00:00Z", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = ParseOffsetDateTime(c.text);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(*parsed, Utc(c.utc) + microseconds(c.extraMicros));
    }
}

TEST(OffsetDateTime, RefusesWhatIsNotExactlyThatForm) {
    const char* garbage[] = {
        "",
        "2023-02-22T17:25:13",              // no offset
        "2023-02-22 17:25:13Z",             // space
        "2023-02-22T17:25:13.-05:00",       // a point without digits
        "2023-02-22T17:25:13.1234567890Z",  // ten fraction digits
        "2023-02-22T17:25:13-0500",         // offset without a colon
        "2023-02-22T17:25:13+24:00",
        "2023-02-30T17:25:13Z",
        "2023-02-22T24:00:00Z",
        "2023-02-22T23:59:60Z",
        "0000-01-01T00:00:00Z",
        "2023-02-22T17:25:13Zjunk",
        "2023-2-22T17:25:13Z",
        "<html>502 Bad Gateway</html>",
    };
    for (const char* text : garbage) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseOffsetDateTime(text));
    }
}

TEST(OffsetDateTime, TargetDateTextReadsBackToTheSameInstant) {
    TimeInstant instant = Utc("2026-12-31T23:30:00Z");
    EXPECT_EQ(FormatOffsetDateTime(instant, std::chrono::hours(1)), "2027-01-01T00:30:00+01:00");
    EXPECT_EQ(FormatOffsetDateTime(instant, -std::chrono::minutes(210)),
              "2026-12-31T20:00:00-03:30");
    EXPECT_EQ(TargetDateText(instant, nullptr), "2026-12-31T23:30:00+00:00");
    EXPECT_EQ(ParseOffsetDateTime(FormatOffsetDateTime(instant, std::chrono::hours(9))), instant);
    TimeInstant zeroDate{std::chrono::sys_days{std::chrono::year{1} / 1 / 1}};
    EXPECT_EQ(ParseOffsetDateTime(TargetDateText(zeroDate, nullptr)), zeroDate);
}

TEST(MakerAnswer, OneLineOfDateAndTimeOrARefusalSayingWhy) {
    struct Case {
        const char* body;
        const char* date;  // null: refused
        const char* time;
    };
    const Case cases[] = {
        {"2023-05-14/13:45:10", "2023-05-14", "13:45:10"},
        {"2024-01-01/00:00:05\n", "2024-01-01", "00:00:05"},
        {"2024-01-01/00:00:05\r\n", "2024-01-01", "00:00:05"},
        {"", nullptr, nullptr},
        {"2023-05-14", nullptr, nullptr},
        {"2023-05-14/13:45", nullptr, nullptr},
        {"2023-05-14/25:00:00", nullptr, nullptr},
        {"2023-02-30/10:00:00", nullptr, nullptr},
        {"2023-05-14/13:45:10\n2023-05-14/13:45:11", nullptr, nullptr},
        {"2023-05-14/13:45:10\n\n", nullptr, nullptr},
        {" 2023-05-14/13:45:10", nullptr, nullptr},
        {"14-05-2023/13:45:10", nullptr, nullptr},
        {"<html><body><h1>502 Bad Gateway</h1></body></html>", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        std::string why;
        auto answer = ParseMakerTimeAnswer(c.body, why);
        if (c.date) {
            ASSERT_TRUE(answer);
            EXPECT_EQ(answer->date, c.date);
            EXPECT_EQ(answer->time, c.time);
        } else {
            EXPECT_FALSE(answer);
            EXPECT_FALSE(why.empty());
        }
    }
}

TEST(WorldAnswer, ReadsDatetimeAndNamesWhatIsWrong) {
    std::string why;
    auto good = ParseWorldTimeAnswer(
        R"({"abbreviation":"EST","datetime":"2023-02-22T17:25:13.477048-05:00","unixtime":1677104713})",
        why);
    ASSERT_TRUE(good);
    EXPECT_EQ(*good, Utc("2023-02-22T22:25:13Z") + microseconds(477048));

    struct Case {
        const char* body;
        const char* reason;
    };
    const Case cases[] = {
        {"<html><title>Sign in to the Wi-Fi</title></html>", "not a JSON object"},
        {"[\"datetime\"]", "not a JSON object"},
        {R"({"error":"unknown location"})", "no \"datetime\" string"},
        {R"({"datetime":1677104713})", "no \"datetime\" string"},
        {R"({"datetime":"2023-02-22T17:25:13"})", "not an ISO 8601 date-time"},
        {"", "not a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        why.clear();
        EXPECT_FALSE(ParseWorldTimeAnswer(c.body, why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    // A NUL would end the platform parser's input early and pass what came before it.
    std::string cut("{\"datetime\":\"2023-02-22T17:25:13.477048-05:00\"}\0tail", 52);
    EXPECT_FALSE(ParseWorldTimeAnswer(cut, why));
}

TEST(QuotedExcerpt, ShortQuotedAndPrintable) {
    EXPECT_EQ(QuotedExcerpt("a\nb\r\x01"), "\"a\\nb\\r?\"");
    EXPECT_EQ(QuotedExcerpt(std::string(80, 'x')), "\"" + std::string(60, 'x') + "\"…");
}

}  // namespace
