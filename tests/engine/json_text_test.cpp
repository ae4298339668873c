// The whole-text JSON parse every reader of files and answers goes through.
#include <gtest/gtest.h>

#include <string>

#include "engine/json_text.h"

namespace {

// The objects it gives are key-indexed: members come back in key order, not the text's, because
// each member is placed by comparing keys down an index. An insertion-ordered object (which scans
// every key on each insert, quadratic in the member count) would give them back as written.
TEST(JsonText, ObjectsAreIndexedByKeyNotKeptInTextOrder) {
    std::string text = "{";
    for (int i = 9; i >= 0; --i) {
        text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + (i ? "," : "}");
    }
    std::optional<nlohmann::json> read = Engine::ParseJsonText(text);
    ASSERT_TRUE(read);
    std::string order;
    for (const auto& [key, value] : read->items()) {
        order += key;
    }
    EXPECT_EQ(order, "k0k1k2k3k4k5k6k7k8k9");
}

TEST(JsonText, AnythingButOneWholeValueIsRefusedWithWhere) {
    const std::pair<std::string, std::string> cases[] = {
        {std::string("{\"a\":1}\0{", 9), "a NUL byte at byte 7"},
        {std::string("\0{}", 3), "a NUL byte at byte 0"},
        {"{\"a\":1} x", "not valid JSON (at byte "},
        {"{\"a\":", "not valid JSON"},
        {"", "not valid JSON"},
    };
    for (const auto& [text, expected] : cases) {
        std::string error;
        EXPECT_FALSE(Engine::ParseJsonText(text, &error)) << text;
        EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
    }
}

}  // namespace
