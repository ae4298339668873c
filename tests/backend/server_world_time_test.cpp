// The world-time record, the time manager's line and the server day, over a table of instants
// and zones; and the routes that serve them.
#include "backend/sqlite_store.h"
#include "backend/world_time.h"

#include "server_fixture.h"

namespace BackendTest {
namespace {

// The fraction is given apart from the whole seconds so that a row can set it exactly. 1736942400
// with 123456 becomes 12:00:00.123456 on 15 January 2025 UTC.
std::chrono::system_clock::time_point At(int64_t unix, int64_t micros = 0) {
    return std::chrono::system_clock::time_point{std::chrono::seconds{unix} +
                                                 std::chrono::microseconds{micros}};
}

TEST(WorldTimeRecord, MatchesTheServiceForEachZoneAndSeason) {
    // One instant in one zone. The expected record leaves out "client_ip", which the loop adds
    // because it comes from the caller and not from the clock.
    struct Case {
        const char* zone;
        int64_t unix;
        int64_t micros;
        json expected;
        // Local date, a slash and local time. Its first ten characters double as the expected
        // server day.
        const char* timeManagerLine;
    };
    // The summer row shows how the offsets add up: raw_offset stays at the winter -18000,
    // dst_offset adds 3600, and the sum of -14400 seconds gives "-04:00". The limits of summer
    // time are UTC instants, null outside it. The Kolkata row has 999999 microseconds, so rounding
    // instead of cutting would show up as 01:30:01.
    const Case cases[] = {
        {"UTC",
         1736942400,
         123456,
         {{"abbreviation", "UTC"},
          {"datetime", "2025-01-15T12:00:00.123456+00:00"},
          {"day_of_week", 3},
          {"day_of_year", 15},
          {"dst", false},
          {"dst_from", nullptr},
          {"dst_offset", 0},
          {"dst_until", nullptr},
          {"raw_offset", 0},
          {"timezone", "UTC"},
          {"unixtime", 1736942400},
          {"utc_datetime", "2025-01-15T12:00:00.123456+00:00"},
          {"utc_offset", "+00:00"},
          {"week_number", 3}},
         "2025-01-15/12:00:00"},
        // The service's own published example.
        {"America/New_York",
         1677104713,
         477048,
         {{"abbreviation", "EST"},
          {"datetime", "2023-02-22T17:25:13.477048-05:00"},
          {"day_of_week", 3},
          {"day_of_year", 53},
          {"dst", false},
          {"dst_from", nullptr},
          {"dst_offset", 0},
          {"dst_until", nullptr},
          {"raw_offset", -18000},
          {"timezone", "America/New_York"},
          {"unixtime", 1677104713},
          {"utc_datetime", "2023-02-22T22:25:13.477048+00:00"},
          {"utc_offset", "-05:00"},
          {"week_number", 8}},
         "2023-02-22/17:25:13"},
        {"America/New_York",
         1720108800,
         0,
         {{"abbreviation", "EDT"},
          {"datetime", "2024-07-04T12:00:00.000000-04:00"},
          {"day_of_week", 4},
          {"day_of_year", 186},
          {"dst", true},
          {"dst_from", "2024-03-10T07:00:00+00:00"},
          {"dst_offset", 3600},
          {"dst_until", "2024-11-03T06:00:00+00:00"},
          {"raw_offset", -18000},
          {"timezone", "America/New_York"},
          {"unixtime", 1720108800},
          {"utc_datetime", "2024-07-04T16:00:00.000000+00:00"},
          {"utc_offset", "-04:00"},
          {"week_number", 27}},
         "2024-07-04/12:00:00"},
        // Half-hour offset, and the local date already in the next year.
        {"Asia/Kolkata",
         1735675200,
         999999,
         {{"abbreviation", "IST"},
          {"datetime", "2025-01-01T01:30:00.999999+05:30"},
          {"day_of_week", 3},
          {"day_of_year", 1},
          {"dst", false},
          {"dst_from", nullptr},
          {"dst_offset", 0},
          {"dst_until", nullptr},
          {"raw_offset", 19800},
          {"timezone", "Asia/Kolkata"},
          {"unixtime", 1735675200},
          {"utc_datetime", "2024-12-31T20:00:00.999999+00:00"},
          {"utc_offset", "+05:30"},
          {"week_number", 1}},
         "2025-01-01/01:30:00"},
        // 1 January 2021 lies in ISO week 53 of 2020.
        {"UTC",
         1609459200,
         0,
         {{"abbreviation", "UTC"},
          {"datetime", "2021-01-01T00:00:00.000000+00:00"},
          {"day_of_week", 5},
          {"day_of_year", 1},
          {"dst", false},
          {"dst_from", nullptr},
          {"dst_offset", 0},
          {"dst_until", nullptr},
          {"raw_offset", 0},
          {"timezone", "UTC"},
          {"unixtime", 1609459200},
          {"utc_datetime", "2021-01-01T00:00:00.000000+00:00"},
          {"utc_offset", "+00:00"},
          {"week_number", 53}},
         "2021-01-01/00:00:00"},
    };
    for (const Case& c : cases) {
        // UTC and New York each appear twice, so the instant is needed to tell which row failed.
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.unix));
        // The library owns the zone, so the reference needs no release. A name it doesn't know
        // throws here instead of giving null.
        const date::time_zone& zone = *date::locate_zone(c.zone);
        json expected = c.expected;
        expected["client_ip"] = "203.0.113.7";
        // The whole object is compared, so a field too many fails the row just as a missing or
        // wrong one does.
        EXPECT_EQ(Backend::WorldTimeRecord(zone, At(c.unix, c.micros), "203.0.113.7"), expected);
        EXPECT_EQ(Backend::TimeManagerLine(zone, At(c.unix, c.micros)), c.timeManagerLine);
        // The day must be the zone's local one: the Kolkata instant is still 31 December in UTC
        // but has to give "2025-01-01".
        EXPECT_EQ(Backend::ServerDay(zone, At(c.unix, c.micros)),
                  std::string(c.timeManagerLine).substr(0, 10));
    }
}

using WorldTimeRoutesTest = ServerFixture;

TEST_F(WorldTimeRoutesTest, RoutesAnswerFromTheWorldClockInTheTitleZone) {
    Backend::ServerOptions options = Options();
    options.titleZone = "Asia/Kolkata";
    StartServer(options);
    // This is 20:00 UTC on 31 December 2024, so an answer made in UTC would show the wrong year as
    // well as the wrong hour. It is set after the start, so the routes have to read the clock when
    // they are asked.
    clock.Set(1735675200);
    httplib::Client client("127.0.0.1", server->Port());

    httplib::Result ip = client.Get("/api/ip");
    // The result is null when no response came, so the test has to stop here before it reads
    // through it.
    ASSERT_TRUE(ip);
    EXPECT_EQ(ip->status, 200);
    json record = json::parse(ip->body);
    EXPECT_EQ(record["client_ip"], "127.0.0.1");
    EXPECT_EQ(record["datetime"], "2025-01-01T01:30:00.000000+05:30");
    // The fourteen fields of the table above plus "client_ip".
    EXPECT_EQ(record.size(), 15u);

    httplib::Result line = client.Get("/timemanager.php");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->body, "2025-01-01/01:30:00");
    EXPECT_EQ(line->get_header_value("Content-Type"), "text/plain");

    httplib::Result health = client.Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(health->body, "ok");

    httplib::Result missing = client.Get("/api/nothing");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_TRUE(json::parse(missing->body).contains("error"));
}

TEST_F(WorldTimeRoutesTest, TheServerDayFollowsTheTitleZone) {
    Backend::ServerOptions options = Options();
    options.titleZone = "America/New_York";
    StartServer(options);
    Login player = LogIn("device-1");
    ASSERT_TRUE(server->GetStore().Grant(player.playFabId, "LC", 2000));
    json args = {{"coinemail", "a@b.example"}};
    // 2025-01-16 04:59:59 UTC is still 15 January in New York.
    clock.Set(kStartUnix + 17 * 3600 - 1);
    ASSERT_FALSE(Script(player, "GetCashOut", args).contains("Error"));
    EXPECT_EQ(server->GetStore().Payouts(player.playFabId).at(0).day, "2025-01-15");
    // The new balance leaves the day as the reason for the next refusal: the same call goes
    // through one second later with nothing more granted.
    ASSERT_TRUE(server->GetStore().Grant(player.playFabId, "LC", 500));
    EXPECT_TRUE(Script(player, "GetCashOut", args).contains("Error"));
    // Reaches 05:00:00 UTC, which is midnight in New York at -05:00, so the server day turns to 16
    // January.
    clock.Advance(std::chrono::seconds(1));
    EXPECT_FALSE(Script(player, "GetCashOut", args).contains("Error"));
}

TEST_F(WorldTimeRoutesTest, AnUnknownZoneStopsTheStart) {
    Backend::ServerOptions options = Options();
    options.titleZone = "Mars/Olympus_Mons";
    // The server is built by hand here because the start is meant to fail and its error text is
    // needed. It gets a store file of its own in the test's folder.
    auto store = std::make_unique<Backend::SqliteStore>((folder.Path() / "zone.sqlite").string());
    Backend::BackendServer unknownZone(std::move(store), options);
    std::string error;
    EXPECT_FALSE(unknownZone.Start(&error));
    // The message has to name the zone, so that whoever set the option can see which value was
    // refused.
    EXPECT_NE(error.find("Mars/Olympus_Mons"), std::string::npos) << error;
}

}  // namespace
}  // namespace BackendTest
