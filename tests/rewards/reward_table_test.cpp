// Reading content/rewards.json: the shipped file, and each kind of fault named with its entry.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "rewards/reward_table.h"

namespace Testing {
namespace {

// Reads the file straight from the source tree through ORBELLE_SOURCE_DIR, so an edit to the
// content that breaks the parser or leaves the wheel without a prize fails here.
TEST(RewardTableTest, TheShippedFileHasATableAndAWheelThatCanPay) {
    std::ifstream file(std::string(ORBELLE_SOURCE_DIR) + "/content/rewards.json");
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    std::optional<RewardContent> content = ParseRewardContent(text.str(), &error);
    // Stops the test before content is dereferenced, and prints the parser's own message as the
    // reason.
    ASSERT_TRUE(content) << error;
    EXPECT_GE(content->table.rewardCount(), 1);
    ASSERT_GE(content->wheel.size(), 2u);
    bool diamonds = false;
    bool points = false;
    for (size_t i = 0; i < content->wheel.size(); ++i) {
        // Index has to equal the position in the list, since a winning piece is reported by its
        // Index.
        EXPECT_EQ(content->wheel[i].Index, static_cast<int>(i));
        diamonds |= content->wheel[i].Label == "Dimond" && content->wheel[i].Chance > 0;
        points |= content->wheel[i].Label != "Dimond" && content->wheel[i].Chance > 0;
    }
    // The wheel must be able to land on both kinds of prize: a piece labelled "Dimond" and one
    // with another label, each with a chance above 0.
    EXPECT_TRUE(diamonds && points);
}

TEST(RewardTableTest, EachFaultIsNamedWithItsEntry) {
    // Each pair is a text and the fragment its error must hold. The last text is given an explicit
    // length of 27 because a plain C string would end at the NUL: the object fills bytes 0 to 24,
    // the NUL is byte 25 and the x is byte 26.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[1]", "must hold an object"},
        {"{\"wheel\":[]}", "rewards must be a list"},
        {"{\"rewards\":[{\"amount\":5}]}", "wheel must be a list"},
        {"{\"rewards\":[{\"amount\":5},{\"amount\":-1}],\"wheel\":[]}", "rewards[1].amount"},
        {"{\"rewards\":[{\"amount\":2.5}],\"wheel\":[]}", "rewards[0].amount"},
        {"{\"rewards\":[7],\"wheel\":[]}", "rewards[0] must be an object"},
        {"{\"rewards\":[],\"wheel\":[{\"label\":\"\",\"amount\":1,\"chance\":1}]}",
         "wheel[0].label"},
        {"{\"rewards\":[],\"wheel\":[{\"label\":\"x\",\"amount\":1,\"chance\":101}]}",
         "wheel[0].chance"},
        {"{\"rewards\":[],\"wheel\":[{\"label\":\"x\",\"amount\":1}]}", "wheel[0].chance"},
        {"{\"rewards\":[],\"wheel\":[{\"label\":\"x\",\"amount\":2000000,\"chance\":1}]}",
         "wheel[0].amount"},
        {"{\"rewards\":[", "not valid JSON"},
        {std::string("{\"rewards\":[],\"wheel\":[]}\0x", 27), "a NUL byte at byte 25"},
    };
    for (const auto& [text, expected] : cases) {
        std::string error;
        EXPECT_FALSE(ParseRewardContent(text, &error)) << text;
        // The message names the file as well as the entry, so a log line is enough to find the
        // fault.
        EXPECT_NE(error.find("rewards.json"), std::string::npos) << error;
        EXPECT_NE(error.find(expected), std::string::npos) << text << " -> " << error;
    }
}

}  // namespace
}  // namespace Testing
