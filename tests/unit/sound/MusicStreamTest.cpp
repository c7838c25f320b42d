#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/archive/ArchiveManager.h"
#include "engine/core/Callback.h"
#include "engine/sound/MusicStream.h"
#include "engine/sound/SoundManager.h"
#include "tests/unit/sound/SoundTestSupport.h"

using namespace soundtest;

namespace {

// Tracks shared by every test: encoding them once keeps the suite quick.
struct Tracks {
    Bytes longOgg = EncodeOgg(5 * 44100, 1);  // longer than the buffer
    Bytes shortOgg = EncodeOgg(44100, 2);     // one second: shorter than the buffer
    Bytes longPcm = DecodeOgg(longOgg);
    Bytes shortPcm = DecodeOgg(shortOgg);
};

const Tracks& SharedTracks() {
    static Tracks tracks;
    return tracks;
}

Bytes ReadFixture(const char* name) {
    std::ifstream in(std::string(SOUND_FIXTURES_DIR) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes Concat(const Bytes& a, const Bytes& b) {
    Bytes out(a);
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

int CountFrameNodes() {
    int n = 0;
    for (Callback* c = GetFrameCallbacks()->first; c; c = c->next) ++n;
    return n;
}

class MusicStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        const Tracks& t = SharedTracks();
        ASSERT_GT(t.longPcm.size(), MusicBufferBytes + 16384);
        ASSERT_LT(t.shortPcm.size(), MusicBufferBytes);
        DirectSoundUseTestBackend(true);
        g_SoundManager = new SoundManager();
        ASSERT_EQ(g_SoundManager->Initialize(nullptr, DSSCL_PRIORITY), S_OK);
        ASSERT_EQ(g_SoundManager->SetPrimaryFormat(2, 44100, 16), S_OK);
        // Two fifths of the long track end inside its first audio page; three quarters keep that page
        // whole and end inside the next.
        Bytes cut(t.longOgg.begin(), t.longOgg.begin() + static_cast<std::ptrdiff_t>(t.longOgg.size() * 2 / 5));
        Bytes cutLate(t.longOgg.begin(), t.longOgg.begin() + static_cast<std::ptrdiff_t>(t.longOgg.size() * 3 / 4));
        // The fixture: see TrackWithACodebookThatCannotBeBuiltDoesNotLoad.
        Bytes damaged = ReadFixture("incomplete-codebook.ogg");
        ASSERT_EQ(damaged.size(), 3439u);
        Bytes junk(5000);
        for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<std::uint8_t>(i * 31 + 7);
        path = TempPath("music.zip");
        ASSERT_TRUE(WriteFile(path, Zip({{"long.ogg", t.longOgg},
                                         {"short.ogg", t.shortOgg},
                                         {"packed.ogg", t.shortOgg, true},
                                         {"junk.ogg", junk},
                                         {"damaged.ogg", damaged},
                                         {"then-damaged.ogg", Concat(t.longOgg, damaged)},
                                         {"cut.ogg", cut},
                                         {"cut-late.ogg", cutLate}})));
        ArchiveManager::Instance()->Mount(path, 0);
    }
    void TearDown() override {
        for (MusicStream* m : held) MusicCache::Release(m);
        ArchiveManager::DestroyInstance();
        std::remove(path.c_str());
        delete g_SoundManager;
        g_SoundManager = nullptr;
    }
    MusicStream* Acquire(const char* name) {
        MusicStream* m = MusicCache::Acquire(name);
        if (m) held.push_back(m);
        return m;
    }
    static Bytes Region(MusicStream* m, DWORD offset, DWORD bytes) {
        void* p = nullptr;
        DWORD n = 0;
        EXPECT_EQ(m->buffer->Lock(offset, bytes, &p, &n, nullptr, nullptr, 0), DS_OK);
        Bytes out(static_cast<std::uint8_t*>(p), static_cast<std::uint8_t*>(p) + n);
        m->buffer->Unlock(p, n, nullptr, 0);
        return out;
    }
    // The track repeated without end, from byte `from` on.
    static Bytes Cyclic(const Bytes& pcm, std::size_t from, std::size_t bytes) {
        Bytes out(bytes);
        for (std::size_t i = 0; i < bytes; ++i) out[i] = pcm[(from + i) % pcm.size()];
        return out;
    }
    // Runs frames of 1/60 s: mix, then the per-frame refill. Returns the left channel played.
    std::vector<std::int16_t> RunFrames(MusicStream* m, int frames) {
        std::vector<std::int16_t> played;
        std::vector<SHORT> out(2 * 735);
        for (int i = 0; i < frames; ++i) {
            DirectSoundTestMix(735);
            DirectSoundTestReadOutput(out.data(), 735);
            for (int k = 0; k < 735; ++k) played.push_back(out[2 * k]);
            m->RefillTick();
        }
        return played;
    }
    static std::int16_t Sample(const Bytes& pcm, std::size_t index) {
        std::size_t at = (index * 2) % pcm.size();
        return static_cast<std::int16_t>(pcm[at] | (pcm[at + 1] << 8));
    }

    std::string path;
    std::vector<MusicStream*> held;
};

TEST_F(MusicStreamTest, CompressedOrUndecodableTracksDoNotLoad) {
    EXPECT_EQ(MusicCache::Acquire("packed.ogg"), nullptr);
    EXPECT_EQ(MusicCache::Acquire("junk.ogg"), nullptr);
    EXPECT_EQ(MusicCache::Acquire("missing.ogg"), nullptr);
    // A failed load leaves no mapping behind.
    ArchiveEntry* packed = ArchiveManager::Instance()->FindEntry("packed.ogg");
    ArchiveEntry* junk = ArchiveManager::Instance()->FindEntry("junk.ogg");
    EXPECT_EQ(packed->viewCount, 0);
    EXPECT_EQ(junk->viewCount, 0);
    // Nothing loaded: Play and Rewind give -1 and link nothing.
    MusicStream idle;
    int before = CountFrameNodes();
    EXPECT_EQ(idle.Play(1), -1);
    EXPECT_EQ(idle.Rewind(), -1);
    EXPECT_EQ(idle.GetVolume(), 0);
    EXPECT_EQ(CountFrameNodes(), before);
}

TEST_F(MusicStreamTest, TrackWithACodebookThatCannotBeBuiltDoesNotLoad) {
    // A short track whose setup header has one codebook damaged: its first two codeword lengths
    // leave the prefix code incomplete. The headers read, so the decoder opens; decoding used to
    // fail once and then, at the replay after the loop flag changed the fill, divide by zero.
    MusicStream* m = Acquire("damaged.ogg");
    if (m) {
        m->Play(1);
        RunFrames(m, 10);
    }
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(ArchiveManager::Instance()->FindEntry("damaged.ogg")->viewCount, 0);
    // The sound tracks of the same archives still load.
    EXPECT_NE(Acquire("short.ogg"), nullptr);
}

TEST_F(MusicStreamTest, ChainedTrackPlaysUpToALinkThatCannotBeDecodedThenSilence) {
    // A track longer than the buffer followed by the damaged one as a second link: the first link
    // plays, the second ends the track, and neither a rewind nor a looped play asks the decoder for
    // it again.
    MusicStream* m = Acquire("then-damaged.ogg");
    ASSERT_NE(m, nullptr);
    const Bytes& pcm = SharedTracks().longPcm;
    ASSERT_EQ(m->Play(0), DS_OK);
    std::vector<std::int16_t> played = RunFrames(m, 360);
    ASSERT_GT(played.size(), pcm.size() / 2);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < pcm.size() / 2; ++i) wrong += played[i] != Sample(pcm, i);
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(played.back(), 0);
    EXPECT_EQ(m->Rewind(), DS_OK);
    EXPECT_EQ(m->Play(1), DS_OK);
    played = RunFrames(m, 360);
    EXPECT_EQ(played.back(), 0);
}

TEST_F(MusicStreamTest, LoadFillsTheBufferAndPlayLinksTheRefillOnce) {
    MusicStream* m = Acquire("long.ogg");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->writeCursor, 0);
    EXPECT_EQ(Region(m, 0, MusicBufferBytes), Cyclic(SharedTracks().longPcm, 0, MusicBufferBytes));
    int before = CountFrameNodes();
    EXPECT_EQ(m->Play(1), DS_OK);
    EXPECT_EQ(m->Play(1), DS_OK);
    EXPECT_EQ(CountFrameNodes(), before + 1);
    DWORD status = 0;
    m->buffer->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_EQ(m->Stop(), DS_OK);
    EXPECT_EQ(CountFrameNodes(), before + 1);  // stopped streams stay linked
    m->SetVolume(-1591);
    EXPECT_EQ(m->GetVolume(), -1591);
    MusicCache::Release(m);
    held.clear();
    EXPECT_EQ(CountFrameNodes(), before);  // closing unlinks
}

TEST_F(MusicStreamTest, RefillFollowsThePlayPosition) {
    const Bytes& pcm = SharedTracks().longPcm;
    MusicStream* m = Acquire("long.ogg");
    ASSERT_NE(m, nullptr);
    struct Step {
        std::int32_t cursor;  // writeCursor before the tick
        DWORD position;       // play position
        std::int32_t after;   // writeCursor after
        bool refilled;        // the chunk at `cursor` got the next 4,096 decoded bytes
    } steps[] = {
        {0, 4000, 0, false},
        {0, 4096, 0, false},
        {0, 5000, 4096, true},
        {405504, 100, 0, true},  // wrapped: the last chunk is refilled, the cursor goes to 0
        {8192, 300000, 12288, true},
        {405504, 405600, 405504, false},
    };
    std::size_t decoded = MusicBufferBytes;  // bytes of the track decoded so far
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.cursor << " at " << s.position);
        m->writeCursor = s.cursor;
        ASSERT_EQ(m->buffer->SetCurrentPosition(s.position), DS_OK);
        Bytes chunkBefore = Region(m, static_cast<DWORD>(s.cursor), MusicChunkBytes);
        EXPECT_FALSE(m->RefillTick());
        EXPECT_EQ(m->writeCursor, s.after);
        Bytes chunk = Region(m, static_cast<DWORD>(s.cursor), MusicChunkBytes);
        if (s.refilled) {
            EXPECT_EQ(chunk, Cyclic(pcm, decoded, MusicChunkBytes));
            decoded += MusicChunkBytes;
        } else {
            EXPECT_EQ(chunk, chunkBefore);
        }
    }
}

TEST_F(MusicStreamTest, LoopingTrackPlaysAcrossItsEndWithoutAGap) {
    for (const char* name : {"long.ogg", "short.ogg"}) {
        SCOPED_TRACE(name);
        const Bytes& pcm = std::strcmp(name, "long.ogg") == 0 ? SharedTracks().longPcm : SharedTracks().shortPcm;
        MusicStream* m = Acquire(name);
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(m->Play(1), DS_OK);
        // 330 frames (5.5 s): once round the buffer and past the long track's end.
        std::vector<std::int16_t> played = RunFrames(m, 330);
        std::size_t mismatches = 0;
        for (std::size_t i = 0; i < played.size(); ++i) mismatches += played[i] != Sample(pcm, i);
        EXPECT_EQ(mismatches, 0u);
        m->Stop();
    }
}

TEST_F(MusicStreamTest, UnloopedTrackEndsInSilence) {
    const Bytes& pcm = SharedTracks().shortPcm;
    MusicStream* m = Acquire("short.ogg");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->Play(0), DS_OK);
    std::vector<std::int16_t> played = RunFrames(m, 330);
    const std::size_t trackSamples = pcm.size() / 2;
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < played.size(); ++i) {
        wrong += played[i] != (i < trackSamples ? Sample(pcm, i) : 0);
    }
    EXPECT_EQ(wrong, 0u);
    // Rewind refills from the start; the play position is not moved.
    DWORD before = 0;
    m->buffer->GetCurrentPosition(&before, nullptr);
    ASSERT_EQ(m->Rewind(), DS_OK);
    DWORD after = 0;
    m->buffer->GetCurrentPosition(&after, nullptr);
    EXPECT_EQ(after, before);
    EXPECT_EQ(m->writeCursor, 0);
    EXPECT_EQ(Region(m, 0, 4096), Cyclic(pcm, 0, 4096));
}

TEST_F(MusicStreamTest, ShortTrackFollowsTheLoopFlagOfThePlayAfterARewind) {
    const Bytes& pcm = SharedTracks().shortPcm;
    MusicStream* m = Acquire("short.ogg");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->Play(1), DS_OK);
    EXPECT_EQ(Region(m, 0, MusicBufferBytes), Cyclic(pcm, 0, MusicBufferBytes));
    m->Stop();
    ASSERT_EQ(m->Rewind(), DS_OK);  // refilled while the flag still says loop
    ASSERT_EQ(m->Play(0), DS_OK);
    Bytes once = Cyclic(pcm, 0, pcm.size());
    once.resize(MusicBufferBytes, 0);
    EXPECT_EQ(Region(m, 0, MusicBufferBytes), once);
}

TEST_F(MusicStreamTest, LostBufferIsRestoredAtTheNextRefill) {
    const Bytes& pcm = SharedTracks().longPcm;
    MusicStream* m = Acquire("long.ogg");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->Play(1), DS_OK);
    RunFrames(m, 10);
    const std::size_t decoded = MusicBufferBytes + static_cast<std::size_t>(m->writeCursor);
    ASSERT_GT(m->writeCursor, 0);
    DirectSoundTestLoseDevice(0);
    m->RefillTick();
    DWORD status = 0;
    m->buffer->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    // The buffer is filled again with what follows in the track.
    EXPECT_EQ(m->writeCursor, 0);
    EXPECT_EQ(Region(m, 0, 4096), Cyclic(pcm, decoded, 4096));
}

TEST_F(MusicStreamTest, TruncatedTrackLoadsAndPlaysItsWholePagesThenSilence) {
    // A cut track keeps its headers, so the decoder opens it and the track loads. It plays the
    // sound of the pages that are whole, where they belong in the track, and silence after them.
    struct Case {
        const char* name;
        bool someSound;  // at least one audio page is whole
    };
    const Case cases[] = {{"cut.ogg", false}, {"cut-late.ogg", true}};
    const Bytes& pcm = SharedTracks().longPcm;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MusicStream* m = Acquire(c.name);
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(m->Play(0), DS_OK);
        std::vector<std::int16_t> played = RunFrames(m, 300);
        ASSERT_GE(played.size(), pcm.size() / 2);  // the length of the whole track
        std::size_t wrong = 0;
        std::size_t heard = 0;
        std::size_t lastHeard = 0;
        for (std::size_t i = 0; i < played.size(); ++i) {
            if (played[i] == 0) continue;
            wrong += played[i] != Sample(pcm, i);
            ++heard;
            lastHeard = i;
        }
        EXPECT_EQ(wrong, 0u);
        if (c.someSound) {
            EXPECT_GT(heard, pcm.size() / 2 / 4);      // more than a quarter of the track
            EXPECT_LT(lastHeard, pcm.size() / 2 - 1);  // the end of the track is missing
        } else {
            EXPECT_EQ(heard, 0u);
        }
        EXPECT_EQ(played.back(), 0);
        m->Stop();
    }
}

}  // namespace
