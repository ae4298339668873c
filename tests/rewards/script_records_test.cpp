// The rewards' readers of JSON the server or the prefs hand back: a sound text is read, and one
// cut short or with bytes after a NUL is refused alike (the parser underneath would stop at the NUL).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/log.h"
#include "rewards/kept_awards.h"
#include "rewards/response_data.h"
#include "common/test_world.h"

namespace Testing {
namespace {

struct ReaderCase {
    const char* what;
    std::string sound;
    // True when the reader took `text` as a record.
    std::function<bool(const std::string& text)> reads;
};

TEST(ScriptRecords, ACutOrNulTrailedTextIsRefusedLikeMalformedJson) {
    TestWorld world;
    const ReaderCase cases[] = {
        {"a point script's record", R"({"type":"getPoints","success":true,"data":"12"})",
         [](const std::string& text) { return ReadResponseData(text).has_value(); }},
        {"the login script's record",
         R"({"type":"getUserData","success":true,"data":{"email":"a@b.c","gamertag":"al"}})",
         [](const std::string& text) { return ReadSucceededRootObject(text).has_value(); }},
        {"the kept awards", R"([{"amount":5,"source":"daily"}])",
         [&world](const std::string& text) {
             world.prefs->SetString("kept", text);
             Engine::CapturingLog quiet;
             return !ReadKeptAwards(*world.prefs, "kept").empty();
         }},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.reads(c.sound));
        EXPECT_FALSE(c.reads(c.sound.substr(0, c.sound.size() - 1)));
        EXPECT_FALSE(c.reads(c.sound + std::string("\0}", 2)));
    }
}

TEST(ScriptRecords, TheRefusalOfANulTrailedRecordSaysItIsNotJson) {
    std::string why;
    EXPECT_FALSE(ReadResponseData(std::string("{\"type\":\"t\",\"success\":true,\"data\":\"\"}\0x", 39),
                                  &why));
    EXPECT_EQ(why, "the script's result is not a JSON object");
}

}  // namespace
}  // namespace Testing
