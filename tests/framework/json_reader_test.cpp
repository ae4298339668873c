// The JSON reader that turns the file's text into save values: member order, numbers it keeps,
// and refusing damaged text with a reason.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "framework/json_reader.h"
#include "framework/json_writer.h"

namespace Tavik::Testing {
namespace {

using Utilities::ParseJsonString;

// Pins what ParseJsonString accepts, what it drops to None and what it refuses. It returns an
// optional value and, when given a string to fill, a reason for refusing. For a repeated key the
// later value wins but the first position stays: b keeps its place ahead of a and ends as 2.
TEST(JsonReader, KeepsMemberOrderAndTakesTheLastOfARepeatedKey) {
    std::optional<SaveValue> value = ParseJsonString(R"( {"b": 1, "a": [true, "x"], "b": 2} )");
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, SaveValue(SaveMap{{"b", 2}, {"a", SaveList{true, "x"}}}));
}

// An unusable number does not fail the parse. Its entry stays in the list as None, so later
// indexes do not shift; even 1e2, a whole number in value, is dropped.
TEST(JsonReader, NumbersOutsideTheIntRangeAndNullReadAsNone) {
    std::optional<SaveValue> value = ParseJsonString(
        "[2147483647,-2147483648,2147483648,-2147483649,1.5,1e2,null,18446744073709551615]");
    ASSERT_TRUE(value);
    const SaveList& list = *value->AsList();
    EXPECT_EQ(list[0].AsInt(), INT32_MAX);
    EXPECT_EQ(list[1].AsInt(), INT32_MIN);
    for (size_t i = 2; i < list.size(); ++i) {
        EXPECT_TRUE(list[i].IsNone()) << i;
    }
}

TEST(JsonReader, RefusesDamagedTextWithAReason) {
    // The last two entries pass an explicit length, since building a string from a plain literal
    // would end at the embedded NUL.
    const std::string damaged[] = {
        "",
        "{",
        R"({"a":1,})",
        R"({"a" 1})",
        "[1,2",
        "nul",
        "{} extra",
        "\"unterminated",
        "\"bad \xFF utf8\"",
        std::string(10000, '[') + std::string(10000, ']'),
        // The platform's parser would stop at the NUL and take the object.
        std::string("{\"a\":1}\0garbage", 16),
        std::string("{\"a\":\"x\0y\"}", 12),
    };
    for (const std::string& text : damaged) {
        // Fresh for each text, so a reason left by an earlier one cannot satisfy the check.
        std::string error;
        EXPECT_FALSE(ParseJsonString(text, &error)) << text.substr(0, 40);
        EXPECT_FALSE(error.empty()) << text.substr(0, 40);
    }
    std::string error;
    ParseJsonString(std::string(300, '[') + std::string(300, ']'), &error);
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
}

// With the 300 levels refused above, this places the nesting limit somewhere from 200 to 299.
TEST(JsonReader, AcceptsDeepButReasonableNesting) {
    std::string text = std::string(200, '[') + std::string(200, ']');
    std::optional<SaveValue> value = ParseJsonString(text);
    ASSERT_TRUE(value);
    EXPECT_EQ(Utilities::ConvertToJsonString(*value), text);
}

}  // namespace
}  // namespace Tavik::Testing
