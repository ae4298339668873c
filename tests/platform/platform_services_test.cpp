// Touch pointer ids and the desktop device's installation id.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/files.h"
#include "engine/log.h"
#include "platform/headless/temporary_folder.h"
#include "platform/sdl/sdl_device.h"
#include "platform/sdl/touch_ids.h"

namespace {

TEST(TouchIdsTest, FingersGetDistinctIdsFromOneAndReuseFreedOnes) {
    Engine::TouchIds ids;
    // The first number names the touch device and the second the finger; the pair of them is the
    // key to an id.
    EXPECT_EQ(ids.Press(7, 100), 1);
    EXPECT_EQ(ids.Press(7, 200), 2);
    // Pressing a finger that is already down returns the id it holds instead of taking another.
    EXPECT_EQ(ids.Press(7, 100), 1);
    // The same finger number on another touch device is another finger.
    EXPECT_EQ(ids.Press(8, 100), 3);
    EXPECT_EQ(ids.Release(7, 100), 1);
    EXPECT_FALSE(ids.Find(7, 100));
    EXPECT_EQ(ids.Find(7, 200), 2);
    // Id 1 came free with the release above, so this new finger gets it rather than 4.
    EXPECT_EQ(ids.Press(9, 1), 1);
    // Releasing a finger that was never pressed gives an empty result and leaves the count alone:
    // ids 1, 2 and 3 are still down.
    EXPECT_FALSE(ids.Release(5, 5));
    EXPECT_EQ(ids.DownCount(), 3u);
}

TEST(SdlDeviceTest, UniqueIdIsMadeOnceAndKeptInTheDataFolder) {
    Engine::TemporaryFolder folder;
    // The device is a temporary that dies with this statement, so the equal id from the next one
    // cannot come from state inside the object.
    std::string first = Engine::SdlDevice(folder.Path()).UniqueId();
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(Engine::SdlDevice(folder.Path()).UniqueId(), first);
    EXPECT_EQ(Engine::ReadWholeFile(folder.Path() / "device-id"), first + "\n");
}

TEST(SdlDeviceTest, DamagedIdFileIsKeptAsideAndReplaced) {
    Engine::TemporaryFolder folder;
    ASSERT_TRUE(Engine::WriteWholeFileAtomic(folder.Path() / "device-id", "not an id"));
    // The capture has to exist before UniqueId runs, or the warning would be missed.
    Engine::CapturingLog log;
    std::string id = Engine::SdlDevice(folder.Path()).UniqueId();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "damaged"));
    EXPECT_EQ(Engine::ReadWholeFile(folder.Path() / "device-id.damaged"), "not an id");
    EXPECT_EQ(Engine::SdlDevice(folder.Path()).UniqueId(), id);
}

TEST(SdlDeviceTest, SafeAreaIsTheWholeDrawableArea) {
    Engine::TemporaryFolder folder;
    Engine::SdlDevice device(folder.Path());
    device.SetScreenSize({1080, 1920});
    EXPECT_EQ(device.ScreenSize(), (Engine::Vector2{1080, 1920}));
    EXPECT_EQ(device.SafeArea(), (Engine::Rect{0, 0, 1080, 1920}));
    EXPECT_FALSE(device.IsQuitRequested());
    device.Quit();
    EXPECT_TRUE(device.IsQuitRequested());
}

}  // namespace
