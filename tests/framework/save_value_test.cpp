// Save values and the JSON reader that produces them from the file's text.
#include <gtest/gtest.h>

#include "framework/json_reader.h"
#include "framework/json_writer.h"
#include "framework/save_value.h"

namespace Tavik::Testing {
namespace {

using Utilities::ParseJsonString;

TEST(SaveValue, AccessorsAnswerOnlyForTheirOwnKind) {
    SaveValue number = 5;
    SaveValue flag = false;
    SaveValue none;
    EXPECT_EQ(number.AsInt(), 5);
    EXPECT_FALSE(number.AsBool());
    EXPECT_EQ(flag.AsBool(), false);
    EXPECT_FALSE(flag.AsInt());
    EXPECT_TRUE(none.IsNone());
    EXPECT_EQ(none.AsString(), nullptr);
    EXPECT_EQ(number.Find("x"), nullptr);
}

TEST(SaveMap, LargeMapsKeepOrderAndFindEveryKey) {
    SaveMap map;
    for (int32_t i = 0; i < 100; ++i) {
        map.Set(std::string("k").append(std::to_string(99 - i)), i);
    }
    map.Set("k50", -1);
    ASSERT_EQ(map.Size(), 100u);
    EXPECT_EQ(map.Members().front().key, "k99");
    EXPECT_EQ(map.Find("k50")->AsInt(), -1);
    EXPECT_EQ(map.Find("k0")->AsInt(), 99);
    EXPECT_EQ(map.Find("missing"), nullptr);
    SaveMap copy = map;
    copy.Set("k99", 7);
    EXPECT_EQ(copy.Members().front().value, SaveValue(7)) << "a copy keeps a working index";
    EXPECT_FALSE(copy == map);
}

TEST(JsonReader, KeepsMemberOrderAndTakesTheLastOfARepeatedKey) {
    std::optional<SaveValue> value = ParseJsonString(R"( {"b": 1, "a": [true, "x"], "b": 2} )");
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, SaveValue(SaveMap{{"b", 2}, {"a", SaveList{true, "x"}}}));
}

TEST(JsonReader, NumbersOutsideTheIntRangeAndNullReadAsNone) {
    std::optional<SaveValue> value =
        ParseJsonString("[2147483647,-2147483648,2147483648,-2147483649,1.5,1e2,null,18446744073709551615]");
    ASSERT_TRUE(value);
    const SaveList& list = *value->AsList();
    EXPECT_EQ(list[0].AsInt(), INT32_MAX);
    EXPECT_EQ(list[1].AsInt(), INT32_MIN);
    for (size_t i = 2; i < list.size(); ++i) {
        EXPECT_TRUE(list[i].IsNone()) << i;
    }
}

TEST(JsonReader, RefusesDamagedTextWithAReason) {
    const std::string damaged[] = {
        "", "{", R"({"a":1,})", R"({"a" 1})", "[1,2", "nul", "{} extra", "\"unterminated",
        "\"bad \xFF utf8\"", std::string(10000, '[') + std::string(10000, ']'),
    };
    for (const std::string& text : damaged) {
        std::string error;
        EXPECT_FALSE(ParseJsonString(text, &error)) << text.substr(0, 40);
        EXPECT_FALSE(error.empty()) << text.substr(0, 40);
    }
    std::string error;
    ParseJsonString(std::string(300, '[') + std::string(300, ']'), &error);
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
}

TEST(JsonReader, AcceptsDeepButReasonableNesting) {
    std::string text = std::string(200, '[') + std::string(200, ']');
    std::optional<SaveValue> value = ParseJsonString(text);
    ASSERT_TRUE(value);
    EXPECT_EQ(Utilities::ConvertToJsonString(*value), text);
}

}  // namespace
}  // namespace Tavik::Testing
