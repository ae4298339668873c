// Save values: what each kind answers, insertion-ordered maps, and the conversions refused.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "framework/save_value.h"

namespace Tavik::Testing {
namespace {

// Text stays text; a pointer of any other kind, or null, must not turn into a boolean.
static_assert(std::is_constructible_v<SaveValue, const char*>);
// Arrays and mutable pointers decay to const char*, so these forms of text must be accepted as
// well.
static_assert(std::is_constructible_v<SaveValue, char*>);
static_assert(std::is_constructible_v<SaveValue, const char (&)[4]>);
static_assert(std::is_constructible_v<SaveValue, std::string>);
// An int* converts implicitly to bool by the language's own rules, so a plain boolean constructor
// would accept it and store true.
static_assert(!std::is_constructible_v<SaveValue, int*>);
static_assert(!std::is_constructible_v<SaveValue, const SaveValue*>);
static_assert(!std::is_constructible_v<SaveValue, void*>);
static_assert(!std::is_constructible_v<SaveValue, std::nullptr_t>);
// Both would otherwise narrow silently into a smaller kind.
static_assert(!std::is_constructible_v<SaveValue, double>);
static_assert(!std::is_constructible_v<SaveValue, int64_t>);

TEST(SaveValue, AccessorsAnswerOnlyForTheirOwnKind) {
    SaveValue number = 5;
    SaveValue flag = false;
    SaveValue none;
    EXPECT_EQ(number.AsInt(), 5);
    // 5 is not zero, so reading it as a boolean would give true here.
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
        // Keys count down while values count up: i = 0 sets k99 and i = 99 sets k0, so insertion
        // order differs from sorted order.
        map.Set(std::string("k").append(std::to_string(99 - i)), i);
    }
    // k50 already holds 49, so this must replace that value and leave the size at 100.
    map.Set("k50", -1);
    ASSERT_EQ(map.Size(), 100u);
    EXPECT_EQ(map.Members().front().key, "k99");
    EXPECT_EQ(map.Find("k50")->AsInt(), -1);
    EXPECT_EQ(map.Find("k0")->AsInt(), 99);
    EXPECT_EQ(map.Find("missing"), nullptr);
    SaveMap copy = map;
    // Changes the copy's first member from 0 to 7; the original keeps 0, so the two maps must then
    // differ.
    copy.Set("k99", 7);
    EXPECT_EQ(copy.Members().front().value, SaveValue(7)) << "a copy keeps a working index";
    EXPECT_FALSE(copy == map);
}

}  // namespace
}  // namespace Tavik::Testing
