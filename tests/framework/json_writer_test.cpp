// The save file's JSON writer: exact compact output, escaping, and refusing unknown values.
#include <gtest/gtest.h>

#include <climits>

#include "common/save_file_example.h"
#include "framework/json_reader.h"
#include "framework/json_writer.h"

namespace Tavik::Testing {
namespace {

using Utilities::ConvertToJsonString;

// Pins the exact text ConvertToJsonString produces, both plain and with its quotes escaped for
// embedding in another string. Fixed cases compare the output literally, and the awkward strings
// are also sent back through ParseJsonString to prove that nothing is lost. A value of unknown
// kind gives no text at all, and the error names the path to it.
struct WriterCase {
    const char* name;
    SaveValue value;
    const char* expected;
};

TEST(JsonWriter, WritesEachKindOfValueCompactly) {
    const WriterCase cases[] = {
        {"empty map", SaveMap{}, "{}"},
        {"empty list", SaveList{}, "[]"},
        {"ints", SaveList{0, 7, -12, INT32_MAX, INT32_MIN}, "[0,7,-12,2147483647,-2147483648]"},
        {"booleans", SaveList{true, false}, "[true,false]"},
        {"string", "pack_a", R"("pack_a")"},
        {"insertion order, not sorted",
         SaveMap{{"z", 1}, {"a", SaveList{SaveList{}, SaveMap{}}}, {"m", "x"}},
         R"({"z":1,"a":[[],{}],"m":"x"})"},
        {"a key set again keeps its place",
         [] {
             // Set on an existing key replaces the value in place, so first stays ahead of second
             // with its new value 3.
             SaveMap map{{"first", 1}, {"second", 2}};
             map.Set("first", 3);
             return SaveValue(map);
         }(),
         R"({"first":3,"second":2})"},
    };
    for (const WriterCase& c : cases) {
        // An empty optional never equals a text, so a refused write fails here as well.
        EXPECT_EQ(ConvertToJsonString(c.value), c.expected) << c.name;
    }
}

// Passing needs the reader to keep member order and the writer to add no spacing, since any
// difference in bytes counts.
TEST(JsonWriter, ExampleFileReadsAndWritesBackByteIdentical) {
    std::optional<SaveValue> parsed = Utilities::ParseJsonString(::Testing::kExampleSaveFile);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(ConvertToJsonString(*parsed), ::Testing::kExampleSaveFile);
}

// The second argument selects the embedded form, in which each quote is written with a backslash
// before it.
TEST(JsonWriter, QuoteEscapedFormReplacesEveryQuoteForOrdinaryIds) {
    SaveMap data{{"pack_id", "pack_a"}, {"levels", SaveList{1, 2}}, {"on", true}};
    EXPECT_EQ(ConvertToJsonString(data, true),
              R"({\"pack_id\":\"pack_a\",\"levels\":[1,2],\"on\":true})");
}

TEST(JsonWriter, AwkwardStringsAreEscapedAndRoundTripInBothForms) {
    const std::string awkward[] = {
        "say \"hi\"",
        R"(back\slash)",
        "line\nbreak\ttab\r\b\f",
        std::string("nul\0byte", 8),
        "\x01\x1f",
        "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5",
    };
    for (const std::string& text : awkward) {
        // The same text serves as key and value, so the escaping of both is exercised.
        SaveMap data{{text, text}};
        std::optional<std::string> plain = ConvertToJsonString(data);
        ASSERT_TRUE(plain);
        std::optional<SaveValue> back = Utilities::ParseJsonString(*plain);
        ASSERT_TRUE(back) << *plain;
        EXPECT_EQ(*back, SaveValue(data)) << *plain;
        // The escaped form is the plain text as the content of a JSON string.
        std::optional<std::string> embedded = ConvertToJsonString(data, true);
        // Adding the outer quotes makes the embedded form one JSON string. Parsing it removes a
        // single layer of escaping, which must give the plain text back, still escaped once
        // itself.
        std::optional<SaveValue> unwrapped = Utilities::ParseJsonString("\"" + *embedded + "\"");
        ASSERT_TRUE(unwrapped) << *embedded;
        EXPECT_EQ(*unwrapped->AsString(), *plain);
    }
    // Newline has a short escape; the control character 1 has none and takes the four-digit form.
    EXPECT_EQ(ConvertToJsonString("a\"b\\c\n\x01"), R"("a\"b\\c\n\u0001")");
}

TEST(JsonWriter, InvalidUtf8BecomesReplacementCharacterSoTheTextStaysReadable) {
    // FF can never occur in UTF-8 and C3 is a lead byte with nothing after it. Each is replaced
    // separately, giving two replacement characters of three bytes each.
    std::optional<std::string> text = ConvertToJsonString(std::string("id\xFF\xC3"));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "\"id\xEF\xBF\xBD\xEF\xBF\xBD\"");
    EXPECT_TRUE(Utilities::ParseJsonString(*text));
}

TEST(JsonWriter, UnknownValueStopsTheWriteAndSaysWhere) {
    std::string error;
    // The None sits at index 1 of levels inside game, hence the expected path game.levels[1].
    SaveMap data{{"game", SaveMap{{"levels", SaveList{1, SaveValue()}}}}};
    EXPECT_FALSE(ConvertToJsonString(data, false, &error));
    EXPECT_NE(error.find("game.levels[1]"), std::string::npos) << error;
    // A bare unknown value has no key or index to name, so the message speaks of the top level.
    EXPECT_FALSE(ConvertToJsonString(SaveValue(), false, &error));
    EXPECT_NE(error.find("top level"), std::string::npos) << error;
}

}  // namespace
}  // namespace Tavik::Testing
