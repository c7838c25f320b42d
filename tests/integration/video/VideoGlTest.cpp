// The video player on the OpenGL device under the X server: each container plays into the back
// buffer with its colours, and nothing is left after Close.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <string>
#include <thread>

#include "tests/unit/video/player/VideoTestDevice.h"
#include "video/player/VideoAllocatorPresenter.h"
#include "video/player/VideoPlayer.h"

namespace {

using namespace std::chrono_literals;

// Plays small clips from the test archive through the video player on the OpenGL device, draws
// them into the back buffer and reads back a frame number and a colour to compare. A clip's
// archive entry is mapped, opened through a stream and unmapped again before playback starts, so
// the player has to go on without either. Each player lives in an inner block and is destroyed
// before ExpectNothingLeft checks what remains.
class VideoGlTest : public videotest::VideoDeviceTest, public ::testing::WithParamInterface<const char*> {
protected:
    VideoGlTest() : VideoDeviceTest(false) {}

    // Polls the presenter's count every 5 ms and gives up after five seconds with false. The count
    // has to exceed `seen`, so passing 0 waits for the first frame.
    bool WaitForFrames(VideoPlayer& player, LONG seen) {
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < until) {
            if (player.Presenter()->CopiedFrames() > seen) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    videotest::FrameReading Show(VideoPlayer& player) {
        IDirect3DDevice9* device = GetDevice();
        // Opaque black first, so that a colour read back afterwards comes from the player's
        // drawing and not from an earlier picture.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        player.DrawFrame(nullptr);
        device->EndScene();
        return videotest::ReadFrame(device, 640, 480);
    }
};

TEST_P(VideoGlTest, PlaysWithItsColours) {
    {
        VideoPlayer player;
        ArchiveEntry* entry = Entry(GetParam());
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(ArchiveManager::Instance()->MapEntry(entry));
        {
            ArchiveStream stream(entry);
            ASSERT_TRUE(player.Open(&stream));
        }
        ArchiveManager::Instance()->UnmapEntry(entry);
        // Pausing before the first Play brings up the opening picture without running on, which is
        // why frame 0 can be expected exactly below.
        ASSERT_EQ(player.Pause(), S_OK);
        ASSERT_TRUE(WaitForFrames(player, 0));
        const auto first = Show(player);
        EXPECT_EQ(first.number, 0);
        EXPECT_TRUE(videotest::Near(first.colour, videotest::ClipColour(0))) << std::hex << first.colour;
        ASSERT_EQ(player.Play(), S_OK);
        std::this_thread::sleep_for(900ms);
        ASSERT_EQ(player.Pause(), S_OK);
        // Leaves a frame already on its way time to arrive before the picture is read.
        std::this_thread::sleep_for(50ms);
        const auto later = Show(player);
        // How far 900 ms of playing gets varies with the machine, so the test asks for frame 11 or
        // later and takes the expected colour from the number it read.
        EXPECT_GT(later.number, 10);
        EXPECT_TRUE(videotest::Near(later.colour, videotest::ClipColour(later.number)))
            << later.number << " " << std::hex << later.colour;
        EXPECT_EQ(player.Close(), S_OK);
    }
    ExpectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(Containers, VideoGlTest,
                         ::testing::Values("clip640.avi", "clip640.mov", "clip640.mpg", "clip1280.avi"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names may not contain a dot: "clip640.avi" becomes
                             // "clip640avi". The extension stays in, which keeps the three clip640
                             // names distinct.
                             std::string name;
                             for (const char* c = info.param; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

// Takes no parameter, so its test runs once and not once for each container.
class VideoGlDeviceTest : public videotest::VideoDeviceTest {
protected:
    VideoGlDeviceTest() : VideoDeviceTest(false) {}
};

// The OpenGL device sits on adapter 0, whose monitor is the one the renderer is given: the
// presenter of an open player sees no change of monitor.
TEST_F(VideoGlDeviceTest, DeviceOnAdapterZeroKeepsItsMonitor) {
    IDirect3DDevice9* device = GetDevice();
    D3DDEVICE_CREATION_PARAMETERS created{};
    ASSERT_EQ(device->GetCreationParameters(&created), D3D_OK);
    EXPECT_EQ(created.AdapterOrdinal, 0u);
    EXPECT_EQ(created.hFocusWindow, window);
    ASSERT_GE(GetDirect3D()->GetAdapterCount(), 1u);
    EXPECT_NE(GetDirect3D()->GetAdapterMonitor(0), nullptr);
    // Adapters count from 0, so the count itself is the first index out of range and must give no
    // monitor.
    EXPECT_EQ(GetDirect3D()->GetAdapterMonitor(GetDirect3D()->GetAdapterCount()), nullptr);
    {
        VideoPlayer player;
        ArchiveEntry* entry = Entry("clip640.avi");
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(ArchiveManager::Instance()->MapEntry(entry));
        {
            ArchiveStream stream(entry);
            ASSERT_TRUE(player.Open(&stream));
        }
        ArchiveManager::Instance()->UnmapEntry(entry);
        EXPECT_FALSE(player.Presenter()->MonitorChanged());
        EXPECT_EQ(player.Close(), S_OK);
    }
    ExpectNothingLeft();
}

}  // namespace
