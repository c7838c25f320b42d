// The video player on the recording device: clips made by the ffmpeg tool and packed stored,
// played through our graph, the frames read back from the back buffer after DrawFrame.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <thread>

#include "engine/core/Callback.h"
#include "platform/com/Com.h"
#include "platform/win32/Win32File.h"
#include "tests/unit/video/player/VideoTestDevice.h"
#include "video/player/VideoAllocatorPresenter.h"
#include "video/player/VideoPlayer.h"

namespace {

using namespace std::chrono_literals;
using videotest::ClipColour;
using videotest::Near;
using videotest::ReadFrame;

class VideoPlayerTest : public videotest::VideoDeviceTest {
protected:
    bool Open(VideoPlayer& player, const char* name) {
        ArchiveEntry* entry = Entry(name);
        if (!entry || !ArchiveManager::Instance()->MapEntry(entry)) return false;
        ArchiveStream stream(entry);
        const bool opened = player.Open(&stream);
        stream.Close();
        ArchiveManager::Instance()->UnmapEntry(entry);
        return opened;
    }

    // Pauses and waits for the paused state with its frame.
    void PauseAndSettle(VideoPlayer& player) {
        ASSERT_EQ(player.Pause(), S_OK);
        ASSERT_TRUE(WaitPaused(player));
    }

    // Waits (5 s at most) until the presenter has copied more than `seen` frames.
    bool WaitPaused(VideoPlayer& player, LONG seen = 0) {
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < until) {
            if (player.Presenter() && player.Presenter()->CopiedFrames() > seen) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    videotest::FrameReading Show(VideoPlayer& player) {
        player.DrawFrame(nullptr);
        return ReadFrame(GetDevice(), 640, 480);
    }
};

TEST(VideoSubtypeTest, ExtensionChoosesTheContainer) {
    struct Case {
        const char* name;
        const GUID* subtype;
    };
    const Case cases[] = {
        {"clip.avi", &MEDIASUBTYPE_Avi},
        {"video\\intro.avi", &MEDIASUBTYPE_Avi},
        {"a.b/c.mov", &MEDIASUBTYPE_QTMovie},
        {"clip.mpg", &MEDIASUBTYPE_MPEG1System},
        {"clip.AVI", &MEDIASUBTYPE_MPEG1System},
        {"clip.Mov", &MEDIASUBTYPE_MPEG1System},
        {"noextension", &MEDIASUBTYPE_MPEG1System},
        {"folder.avi\\noextension", &MEDIASUBTYPE_MPEG1System},
        {"folder.avi/clip", &MEDIASUBTYPE_MPEG1System},
        {"clip.avi.mpg", &MEDIASUBTYPE_MPEG1System},
        {"clip.mpg.avi", &MEDIASUBTYPE_Avi},
        {".avi", &MEDIASUBTYPE_Avi},
        {"clip.", &MEDIASUBTYPE_MPEG1System},
        {"", &MEDIASUBTYPE_MPEG1System},
    };
    for (const Case& c : cases) EXPECT_TRUE(VideoSubtypeForName(c.name) == *c.subtype) << c.name;
    // Names of any length.
    const std::string longName = std::string(5000, 'x') + ".mov";
    EXPECT_TRUE(VideoSubtypeForName(longName) == MEDIASUBTYPE_QTMovie);
}

TEST_F(VideoPlayerTest, ClosedPlayerDoesNothing) {
    VideoPlayer player;
    EXPECT_EQ(player.Play(), S_OK);
    EXPECT_EQ(player.Pause(), S_OK);
    EXPECT_EQ(player.Stop(), S_OK);
    player.DrawFrame(nullptr);
    player.Lock();
    player.Unlock();
    EXPECT_EQ(player.Close(), S_OK);
    EXPECT_EQ(player.Close(), S_OK);
    EXPECT_FALSE(player.Open(nullptr));
}

TEST_F(VideoPlayerTest, CompressedEntryFailsBeforeAnyObjectIsMade) {
    VideoPlayer player;
    const LONG objects = g_LiveComObjectCount.load();
    const LONG initialisations = ComSucceededInitializations();
    ArchiveEntry* entry = Entry("deflated.avi");
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(ArchiveManager::Instance()->MapEntry(entry));
    const int views = entry->viewCount;
    {
        ArchiveStream stream(entry);
        EXPECT_FALSE(player.Open(&stream));
    }
    EXPECT_EQ(ComSucceededInitializations(), initialisations);  // COM was not started
    EXPECT_EQ(g_LiveComObjectCount.load(), objects);
    EXPECT_EQ(DShowLiveGraphObjectCount(), liveGraphObjects);
    EXPECT_EQ(entry->viewCount, views);  // nothing kept mapped
    ArchiveManager::Instance()->UnmapEntry(entry);
    EXPECT_FALSE(player.IsOpen());
    // COM starts once per process, with its first accepted Open: when none has run in this
    // process yet, the next one (a stored clip) shows in the count.
    if (initialisations == 0) {
        ASSERT_TRUE(Open(player, "clip640.avi"));
        EXPECT_EQ(ComSucceededInitializations(), 1);
        EXPECT_EQ(player.Close(), S_OK);
    }
}

// An entry that cannot be mapped: its bytes placed past the end of the archive file, or an entry
// of no mounted archive. Open fails and keeps nothing, also when it replaced an open clip.
TEST_F(VideoPlayerTest, UnmappableEntryFailsAndKeepsNothing) {
    ArchiveEntry* clip = Entry("clip640.avi");
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(clip->owner, nullptr);
    ASSERT_FALSE(clip->owner->flags & ArchiveFlagKeptMapped);
    ArchiveEntry loose;
    loose.name = "loose.avi";
    loose.storedSize = loose.uncompressedSize = clip->storedSize;
    struct Case {
        const char* what;
        bool pastTheFile;  // else the entry of no archive
        bool clipOpenBefore;
    };
    const Case cases[] = {
        {"bytes past the file", true, false},
        {"bytes past the file, a clip open before", true, true},
        {"no archive", false, false},
        {"no archive, a clip open before", false, true},
    };
    for (const Case& c : cases) {
        const std::uint32_t offset = clip->dataOffset;
        ArchiveEntry* entry = c.pastTheFile ? clip : &loose;
        {
            VideoPlayer player;
            if (c.clipOpenBefore) {
                ASSERT_TRUE(Open(player, "clip640.mov")) << c.what;
                ASSERT_EQ(player.Play(), S_OK);
            }
            const DWORD views = Win32FileMappedViewCount() - (c.clipOpenBefore ? 1 : 0);
            if (c.pastTheFile) clip->dataOffset = clip->owner->fileSize + 16;
            {
                ArchiveStream stream(entry);
                EXPECT_FALSE(player.Open(&stream)) << c.what;
            }
            clip->dataOffset = offset;
            EXPECT_FALSE(player.IsOpen()) << c.what;
            EXPECT_EQ(player.Presenter(), nullptr) << c.what;
            EXPECT_EQ(entry->viewCount, 0) << c.what;
            EXPECT_EQ(entry->data, nullptr) << c.what;
            EXPECT_EQ(Entry("clip640.mov")->viewCount, 0) << c.what;  // the earlier clip was let go
            EXPECT_EQ(Win32FileMappedViewCount(), views) << c.what;
            ExpectNothingLeft();
            EXPECT_EQ(player.Close(), S_OK);
        }
        ExpectNothingLeft();
    }
    // The entry maps and plays again once its offset is back.
    VideoPlayer player;
    EXPECT_TRUE(Open(player, "clip640.avi"));
}

TEST_F(VideoPlayerTest, OpenWithoutDeviceFailsAndKeepsNothing) {
    ArchiveEntry* entry = Entry("clip640.avi");
    ASSERT_NE(entry, nullptr);
    ReleaseRenderDevice();
    ASSERT_TRUE(ArchiveManager::Instance()->MapEntry(entry));
    const int views = entry->viewCount;
    {
        VideoPlayer player;
        ArchiveStream stream(entry);
        EXPECT_FALSE(player.Open(&stream));
    }
    EXPECT_EQ(entry->viewCount, views);
    ArchiveManager::Instance()->UnmapEntry(entry);
}

struct ClipCase {
    const char* name;
    int width;
    int height;
};

void PrintTo(const ClipCase& clip, std::ostream* out) { *out << clip.name; }

// The test's name from the clip's: letters and digits only.
std::string ClipTestName(const ::testing::TestParamInfo<ClipCase>& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
}

class VideoClipTest : public VideoPlayerTest, public ::testing::WithParamInterface<ClipCase> {};

// Pause from stopped shows the first frame; playing moves on with the clip's own colours; the
// end leaves the last frame.
TEST_P(VideoClipTest, PlaysWithItsColours) {
    {
        VideoPlayer player;
        ASSERT_TRUE(Open(player, GetParam().name));
        PauseAndSettle(player);
        std::this_thread::sleep_for(100ms);  // paused: nothing further may arrive
        const auto first = Show(player);
        EXPECT_EQ(first.number, 0);
        EXPECT_TRUE(Near(first.colour, ClipColour(0))) << std::hex << first.colour;

        ASSERT_EQ(player.Play(), S_OK);
        std::this_thread::sleep_for(700ms);
        ASSERT_EQ(player.Pause(), S_OK);
        std::this_thread::sleep_for(50ms);
        const auto middle = Show(player);
        EXPECT_GT(middle.number, 0);
        EXPECT_LT(middle.number, 39);
        EXPECT_TRUE(Near(middle.colour, ClipColour(middle.number)))
            << middle.number << " " << std::hex << middle.colour;

        ASSERT_EQ(player.Play(), S_OK);
        // 40 frames at 25 per second; a slow (sanitized, loaded) decoder gets 10 s to reach the end.
        auto last = Show(player);
        for (auto until = std::chrono::steady_clock::now() + 10s;
             last.number != 39 && std::chrono::steady_clock::now() < until; last = Show(player))
            std::this_thread::sleep_for(100ms);
        std::this_thread::sleep_for(300ms);  // and stays there
        last = Show(player);
        EXPECT_EQ(last.number, 39);
        EXPECT_TRUE(Near(last.colour, ClipColour(39))) << std::hex << last.colour;
        EXPECT_EQ(player.Close(), S_OK);
    }
    ExpectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(Clips, VideoClipTest,
                         ::testing::Values(ClipCase{"clip640.avi", 640, 480}, ClipCase{"clip640.mov", 640, 480},
                                           ClipCase{"clip640.mpg", 640, 480}, ClipCase{"clip1280.avi", 1280, 720},
                                           ClipCase{"clip1280.mov", 1280, 720}),
                         ClipTestName);

TEST_F(VideoPlayerTest, StopKeepsThePositionAndPlayResumes) {
    VideoPlayer player;
    ASSERT_TRUE(Open(player, "clip640.avi"));
    ASSERT_EQ(player.Play(), S_OK);
    std::this_thread::sleep_for(500ms);
    ASSERT_EQ(player.Stop(), S_OK);
    const int stopped = Show(player).number;
    EXPECT_GT(stopped, 0);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Show(player).number, stopped);  // nothing moves while stopped
    ASSERT_EQ(player.Play(), S_OK);
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(player.Stop(), S_OK);
    const int resumed = Show(player).number;
    EXPECT_GT(resumed, stopped);
    EXPECT_LT(resumed, stopped + 14);  // went on from where it stopped, not from a later clock
}

// A pause waits for its first frame: the presenter's lock held here keeps the frame from arriving.
TEST_F(VideoPlayerTest, PauseIsIntermediateUntilTheFirstFrame) {
    VideoPlayer player;
    ASSERT_TRUE(Open(player, "clip640.avi"));
    OAFilterState state = -1;
    EXPECT_EQ(player.Control()->GetState(0, &state), S_OK);
    EXPECT_EQ(state, State_Stopped);
    player.Presenter()->Lock();
    ASSERT_EQ(player.Pause(), S_OK);
    EXPECT_EQ(player.Control()->GetState(0, &state), VFW_S_STATE_INTERMEDIATE);
    EXPECT_EQ(player.Control()->GetState(100, &state), VFW_S_STATE_INTERMEDIATE);
    EXPECT_EQ(state, State_Paused);
    EXPECT_EQ(player.Presenter()->CopiedFrames(), 0);
    player.Presenter()->Unlock();
    EXPECT_EQ(player.Control()->GetState(5000, &state), S_OK);
    EXPECT_EQ(state, State_Paused);
    EXPECT_EQ(player.Presenter()->CopiedFrames(), 1);
    EXPECT_EQ(player.Play(), S_OK);
    EXPECT_EQ(player.Control()->GetState(0, &state), S_OK);
    EXPECT_EQ(state, State_Running);
}

TEST_F(VideoPlayerTest, SecondOpenReplacesTheFirstClip) {
    VideoPlayer player;
    ASSERT_TRUE(Open(player, "clip640.avi"));
    ASSERT_EQ(player.Play(), S_OK);
    std::this_thread::sleep_for(200ms);
    ArchiveEntry* first = Entry("clip640.avi");
    ASSERT_TRUE(Open(player, "clip640.mov"));
    EXPECT_EQ(first->viewCount, 0);  // the first clip's mapping is gone
    PauseAndSettle(player);
    EXPECT_EQ(Show(player).number, 0);
    EXPECT_EQ(player.Close(), S_OK);
    EXPECT_EQ(Entry("clip640.mov")->viewCount, 0);
}

TEST_F(VideoPlayerTest, StateChangesRefusedWhileTheCallerHoldsTheLock) {
    VideoPlayer player;
    ASSERT_TRUE(Open(player, "clip640.avi"));
    ASSERT_EQ(player.Play(), S_OK);
    std::this_thread::sleep_for(100ms);
    player.Lock();
    EXPECT_EQ(player.Pause(), VFW_E_WRONG_STATE);
    EXPECT_EQ(player.Stop(), VFW_E_WRONG_STATE);
    EXPECT_EQ(player.Play(), VFW_E_WRONG_STATE);
    EXPECT_EQ(player.Close(), VFW_E_WRONG_STATE);
    EXPECT_TRUE(player.IsOpen());
    player.Unlock();
    EXPECT_EQ(player.Close(), S_OK);
    EXPECT_FALSE(player.IsOpen());
}

TEST_F(VideoPlayerTest, CloseWhileFramesAreInFlightRepeatedly) {
    for (int round = 0; round < 8; ++round) {
        VideoPlayer player;
        ASSERT_TRUE(Open(player, round % 2 ? "clip1280.avi" : "clip640.mpg"));
        ASSERT_EQ(player.Play(), S_OK);
        std::this_thread::sleep_for(std::chrono::milliseconds(5 * round));
        EXPECT_EQ(player.Close(), S_OK);
        ExpectNothingLeft();
    }
}

TEST_F(VideoPlayerTest, DeviceLossAndResetWhilePlaying) {
    VideoPlayer player;
    ASSERT_TRUE(Open(player, "clip640.avi"));
    ASSERT_EQ(player.Play(), S_OK);
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(player.Pause(), S_OK);
    std::this_thread::sleep_for(50ms);
    const int beforeLoss = Show(player).number;
    ASSERT_EQ(player.Play(), S_OK);
    IDirect3DDevice9* device = GetDevice();
    ASSERT_TRUE(D3D9LoseDevice(device));
    ASSERT_TRUE(D3D9MakeDeviceResettable(device));
    GetDeviceLostCallbacks()->Run();  // what the engine runs first when it resets
    std::this_thread::sleep_for(50ms);
    const LONG whileLost = player.Presenter()->CopiedFrames();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(player.Presenter()->CopiedFrames(), whileLost);  // frames are dropped meanwhile
    EXPECT_FALSE(player.Presenter()->HasFrameSurface());
    // The renderer's thread may hold a surface for a moment: the engine tries again next frame.
    bool reset = false;
    for (int tries = 0; tries < 50 && !reset; ++tries) {
        reset = ResetRenderDevice();
        if (!reset) std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(reset);
    EXPECT_EQ(D3D9GetRecording(device)->resetCount, 1u);
    ASSERT_TRUE(
        WaitPaused(player, player.Presenter()->CopiedFrames()));  // a new private surface came with the next frame
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(player.Pause(), S_OK);
    std::this_thread::sleep_for(50ms);
    const auto after = Show(player);
    EXPECT_GT(after.number, beforeLoss);
    EXPECT_TRUE(Near(after.colour, ClipColour(after.number)));
    EXPECT_EQ(player.Close(), S_OK);
}

// Broken clips: either Open refuses them, or they play and end in bounded time; nothing crashes
// and nothing is left after Close.
TEST_F(VideoPlayerTest, BrokenClips) {
    struct Case {
        const char* name;
        bool opens;
    };
    const Case cases[] = {
        {"bad_empty.avi", false},         {"bad_garbage.mpg", false},       {"bad_no_video.avi", false},
        {"bad_unknown_codec.avi", false}, {"bad_huge.mov", false},          {"bad_truncated.avi", true},
        {"bad_size_change.mpg", true},    {"bad_no_timestamps.mpg", false},
    };
    for (const Case& c : cases) {
        {
            VideoPlayer player;
            EXPECT_EQ(Open(player, c.name), c.opens) << c.name;
            if (player.IsOpen()) {
                EXPECT_EQ(player.Play(), S_OK);
                std::this_thread::sleep_for(600ms);
                EXPECT_EQ(player.Close(), S_OK);
            }
        }
        EXPECT_EQ(Entry(c.name)->viewCount, 0) << c.name;
        ExpectNothingLeft();
    }
}

}  // namespace
