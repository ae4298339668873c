// The picture decoder: PNG and JPEG pixels, and a clear refusal for anything damaged, oversized or
// of another kind.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/files.h"
#include "services/picture_codecs.h"

namespace Services {
namespace {

std::string Fixture(const std::string& name) {
    auto path = std::filesystem::path(ORBELLE_SOURCE_DIR) / "tests/services/pictures" / name;
    std::optional<std::string> bytes = Engine::ReadWholeFile(path);
    EXPECT_TRUE(bytes) << path;
    return bytes.value_or("");
}

TEST(PictureCodecsTest, DecodesPngAndJpegToRgba) {
    PictureCodecs codecs;
    std::string error;
    auto png = codecs.Decode(Fixture("red_2x2.png"), {}, &error);
    ASSERT_TRUE(png) << error;
    EXPECT_EQ(png->width, 2);
    EXPECT_EQ(png->height, 2);
    ASSERT_EQ(png->rgba.size(), 16u);
    EXPECT_EQ(std::vector<uint8_t>(png->rgba.begin(), png->rgba.begin() + 4),
              (std::vector<uint8_t>{255, 0, 0, 255}));

    auto jpeg = codecs.Decode(Fixture("green_3x2.jpg"), {}, &error);
    ASSERT_TRUE(jpeg) << error;
    EXPECT_EQ(jpeg->width, 3);
    EXPECT_EQ(jpeg->height, 2);
    ASSERT_EQ(jpeg->rgba.size(), 24u);
    // Lossy, but plainly green and opaque.
    EXPECT_LT(jpeg->rgba[0], 40);
    EXPECT_GT(jpeg->rgba[1], 200);
    EXPECT_LT(jpeg->rgba[2], 40);
    EXPECT_EQ(jpeg->rgba[3], 255);
    EXPECT_NE(png->serial, jpeg->serial);
}

TEST(PictureCodecsTest, RefusesWhatItCannotUseWithTheReason) {
    struct Case {
        const char* name;
        std::string bytes;
        Engine::PictureLimits limits;
        const char* reason;
    };
    Engine::PictureLimits tiny;
    tiny.maxBytes = 100;
    const Case cases[] = {
        {"a text file", "<html>not found</html>", {}, "neither a PNG nor a JPEG"},
        {"no bytes", "", {}, "neither a PNG nor a JPEG"},
        {"a cut PNG", Fixture("truncated.png"), {}, "PNG"},
        {"a cut JPEG", Fixture("truncated.jpg"), {}, "a damaged JPEG"},
        {"a wide PNG", Fixture("wide_1100x1.png"), {}, "1100x1, larger than 1024 a side"},
        {"a wide JPEG", Fixture("wide_1100x2.jpg"), {}, "1100x2, larger than 1024 a side"},
        {"too many bytes", Fixture("red_2x2.png"), tiny, "more than 100"},
    };
    PictureCodecs codecs;
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(codecs.Decode(c.bytes, c.limits, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

}  // namespace
}  // namespace Services
