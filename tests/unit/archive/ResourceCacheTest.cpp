/*
 * Checks how ResourceCache shares one built resource per archive entry: Acquire finds the entry by
 * name, loads it on first use and adds a reference, and Release drops one and destroys the
 * resource at zero. The state lives in the ArchiveEntry (resource, refCount, typeTag and the flag
 * bits of a running load), so the tests look there as well as at the returned pointers. Fake
 * resources count builds and destructions. The later tests load the same entries from the loader
 * and other threads, with a gate to hold a load open.
 */
#include "engine/archive/BackgroundLoader.h"
#include "engine/archive/ResourceCache.h"
#include "engine/archive/ResourceLoadLock.h"
#include "platform/win32/Win32File.h"
#include "tests/unit/archive/ArchiveTestSupport.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace archive_fixtures;

namespace {

// Counts of built and destroyed resources, per test.
std::atomic<int> g_Built{0};
std::atomic<int> g_Destroyed{0};

// A resource that reads its whole entry and accepts it when it begins with `Magic`.
template <char Magic>
struct FakeResource {
    // Has to be set before LoadFromStream, which takes the size of the text from it.
    ArchiveEntry* entry = nullptr;
    std::string text;

    bool LoadFromStream(ArchiveStream* stream) {
        text.resize(entry->uncompressedSize);
        // An empty entry skips the read and is refused at the end, having no first character to
        // compare.
        if (!text.empty() && stream->Read(text.data(), static_cast<std::uint32_t>(text.size())) == 0) {
            return false;
        }
        // Counted before the content is judged, so a refused load counts as well: two failed
        // Acquires of bad.jpg make 2.
        g_Built++;
        return !text.empty() && text[0] == Magic;
    }
    ~FakeResource() {
        // Only an accepted resource counts as destroyed; the object of a refused load goes without
        // a trace in g_Destroyed.
        if (!text.empty() && text[0] == Magic) {
            g_Destroyed++;
        }
    }
};
using FakeTexture = FakeResource<'T'>;
// A separate type that accepts the same first character. It could load tex.jpg, so when its cache
// refuses the entry the reason is the type tag and not the content.
struct OtherModel : FakeResource<'T'> {};
using TextureCacheT = ResourceCache<FakeTexture>;
using ModelCacheT = ResourceCache<OtherModel>;

// A resource whose load can be held open by the test, and made to fail a number of times.
struct GatedResource {
    ArchiveEntry* entry = nullptr;
    // Static, so that a test can steer and watch a load whose object it cannot reach yet. SetUp
    // resets all three for each test.
    static inline std::atomic<int> started{0};
    static inline std::atomic<bool> open{true};
    static inline std::atomic<int> failuresLeft{0};

    bool LoadFromStream(ArchiveStream* stream) {
        // Counted before the wait, so a test that sees it knows the load is under way and held.
        started++;
        while (!open) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        char c = 0;
        stream->Read(&c, 1);
        if (failuresLeft > 0) {
            failuresLeft--;
            return false;
        }
        g_Built++;
        return c == 'T';
    }
    ~GatedResource() = default;
};
using GatedCache = ResourceCache<GatedResource>;

// A loader job that sets the flag it is given.
void MarkDone(void* flag, std::uint8_t) { static_cast<std::atomic<bool>*>(flag)->store(true); }

class ResourceCacheTest : public ArchiveTest {
protected:
    void SetUp() override {
        ArchiveTest::SetUp();
        g_Built = 0;
        g_Destroyed = 0;
        GatedResource::started = 0;
        GatedResource::open = true;
        GatedResource::failuresLeft = 0;
        ZipBuilder zip;
        zip.Add("tex.jpg", "T texture bytes", 8);
        zip.Add("bad.jpg", "not an image", 0);
        zip.Add("gate.bin", "T", 0);
        // With keepMapped 0 an entry is mapped only while someone uses it, so the view counts show
        // whether a load gave back what it mapped.
        Mount("cache.vrk", zip.Build(), 0);
        ASSERT_EQ(Manager()->Archives().size(), 1u);
    }
    void TearDown() override {
        // The loader ends first: a job still running could be using the entries and resources that
        // the next two calls release.
        BackgroundLoader::DestroyInstance();
        Manager()->ReleaseCachedResources();
        ArchiveTest::TearDown();
    }
};

TEST_F(ResourceCacheTest, AcquireCountsReferencesAndReleaseDestroysAtZero) {
    FakeTexture* first = TextureCacheT::Acquire("tex.jpg");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text, "T texture bytes");
    FakeTexture* second = TextureCacheT::Acquire("tex.jpg");
    EXPECT_EQ(second, first);
    ArchiveEntry* entry = Manager()->FindEntry("tex.jpg");
    EXPECT_EQ(entry->refCount, 2);
    EXPECT_EQ(entry->resource, first);
    EXPECT_EQ(entry->typeTag, TextureCacheT::Tag());
    EXPECT_EQ(g_Built, 1);
    EXPECT_EQ(entry->viewCount, 0);  // the load mapped the entry only while it read

    ASSERT_FALSE(TextureCacheT::Release(first));
    EXPECT_EQ(g_Destroyed, 0);
    EXPECT_TRUE(TextureCacheT::Release(second));
    EXPECT_EQ(g_Destroyed, 1);
    EXPECT_EQ(entry->resource, nullptr);
    // Release clears the resource but leaves the tag. That does not bind the entry to this cache,
    // as the next test shows.
    EXPECT_EQ(entry->typeTag, TextureCacheT::Tag());

    FakeTexture* third = TextureCacheT::Acquire("tex.jpg");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(g_Built, 2);
    EXPECT_EQ(entry->refCount, 1);
    EXPECT_TRUE(TextureCacheT::Release(third));
}

TEST_F(ResourceCacheTest, TypeTagsKeepCachesApart) {
    FakeTexture* texture = TextureCacheT::Acquire("tex.jpg");
    ASSERT_NE(texture, nullptr);
    // The entry holds a live texture, so the model cache gets null from Acquire and from Load, and
    // neither changes the reference count.
    EXPECT_EQ(ModelCacheT::Acquire("tex.jpg"), nullptr);
    ArchiveEntry* entry = Manager()->FindEntry("tex.jpg");
    EXPECT_EQ(entry->refCount, 1);
    EXPECT_EQ(ModelCacheT::Load(entry, 1), nullptr);
    EXPECT_EQ(entry->refCount, 1);
    EXPECT_TRUE(TextureCacheT::Release(texture));

    // With the texture gone, the model cache may load the entry and replaces the tag with its own.
    OtherModel* model = ModelCacheT::Acquire("tex.jpg");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(entry->typeTag, ModelCacheT::Tag());
    EXPECT_NE(ModelCacheT::Tag(), TextureCacheT::Tag());
    EXPECT_EQ(TextureCacheT::Acquire("tex.jpg"), nullptr);
    EXPECT_TRUE(ModelCacheT::Release(model));
}

TEST_F(ResourceCacheTest, MissingNamesAndFailedLoads) {
    EXPECT_EQ(TextureCacheT::Acquire("nothing.jpg"), nullptr);
    EXPECT_EQ(g_Built, 0);

    const DWORD views = Win32FileMappedViewCount();
    ArchiveEntry* bad = Manager()->FindEntry("bad.jpg");
    EXPECT_EQ(TextureCacheT::Acquire("bad.jpg"), nullptr);
    EXPECT_EQ(bad->resource, nullptr);
    EXPECT_EQ(bad->viewCount, 0);
    // Both load bits are clear after the failure; one left set would look like a load still
    // running to the next Acquire.
    EXPECT_EQ(bad->flags & (EntryFlagForegroundLoad | EntryFlagBackgroundLoad), 0);
    EXPECT_EQ(Win32FileMappedViewCount(), views);
    EXPECT_EQ(TextureCacheT::Acquire("bad.jpg"), nullptr);
    EXPECT_EQ(g_Built, 2);  // the second Acquire tried the load again
}

TEST_F(ResourceCacheTest, FailedLoadIsRetriedByTheNextAcquire) {
    GatedResource::failuresLeft = 1;
    EXPECT_EQ(GatedCache::Acquire("gate.bin"), nullptr);
    GatedResource* resource = GatedCache::Acquire("gate.bin");
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(GatedResource::started, 2);
    // Two loads were started, but the failed one left no reference behind.
    EXPECT_EQ(Manager()->FindEntry("gate.bin")->refCount, 1);
    EXPECT_TRUE(GatedCache::Release(resource));
}

TEST_F(ResourceCacheTest, PreloadTakesNoReference) {
    ArchiveEntry* entry = Manager()->FindEntry("tex.jpg");
    // With 0 as second argument Load builds the resource without taking a reference, so it stays
    // in the entry at a count of 0 until an Acquire picks it up.
    FakeTexture* preloaded = TextureCacheT::Load(entry, 0);
    ASSERT_NE(preloaded, nullptr);
    EXPECT_EQ(entry->refCount, 0);
    FakeTexture* held = TextureCacheT::Acquire("tex.jpg");
    EXPECT_EQ(held, preloaded);
    EXPECT_EQ(entry->refCount, 1);
    EXPECT_EQ(g_Built, 1);
    EXPECT_TRUE(TextureCacheT::Release(held));
}

// The foreground load finds a load of the same entry running on another thread, waits for it
// outside the lock and takes its resource with a reference of its own.
TEST_F(ResourceCacheTest, ForegroundLoadWaitsForAnotherThreadsLoad) {
    // The other thread's load takes no reference in the first round and one in the second.
    for (std::uint8_t otherAcquire : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(static_cast<int>(otherAcquire));
        g_Built = 0;
        GatedResource::started = 0;
        GatedResource::open = false;
        ArchiveEntry* entry = Manager()->FindEntry("gate.bin");
        GatedResource* fromOther = nullptr;
        std::thread other([&] { fromOther = GatedCache::Load(entry, otherAcquire); });
        while (GatedResource::started == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The held load does not keep this lock while it reads; if it did, this call would block
        // before the thread that opens the gate exists.
        EnterResourceLoadLock();
        const std::uint8_t bits = entry->flags & (EntryFlagForegroundLoad | EntryFlagBackgroundLoad);
        LeaveResourceLoadLock();
        // A load that takes a reference is marked as foreground, one that takes none as
        // background.
        EXPECT_EQ(bits, otherAcquire ? EntryFlagForegroundLoad : EntryFlagBackgroundLoad);

        std::atomic<bool> acquireReturned{false};
        // Acquire blocks the main thread, so another one opens the gate. The 30 ms give Acquire
        // time to reach its wait.
        std::thread opener([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            EXPECT_FALSE(acquireReturned.load());  // still waiting for the other load
            GatedResource::open = true;
        });
        GatedResource* mine = GatedCache::Acquire("gate.bin");
        acquireReturned = true;
        opener.join();
        // `fromOther` is written on that thread, so it is compared only after the join.
        other.join();

        ASSERT_NE(mine, nullptr);
        EXPECT_EQ(mine, fromOther);
        EXPECT_EQ(GatedResource::started, 1);  // one build only
        EXPECT_EQ(entry->refCount, otherAcquire + 1);
        // Drops each reference, one in the first round and two in the second, so that the next
        // round starts without a resource and builds again.
        while (!GatedCache::Release(mine)) {
        }
        EXPECT_EQ(entry->resource, nullptr);
    }
}

TEST_F(ResourceCacheTest, WaitingOnABackgroundJobRaisesTheLoaderPriority) {
    GatedResource::open = false;
    BackgroundLoader* loader = BackgroundLoader::Instance();
    ArchiveEntry* entry = Manager()->FindEntry("gate.bin");
    // The loader passes 0 as second argument, so this load takes no reference; the count of 1
    // below is Acquire's alone.
    loader->Enqueue(&GatedCache::LoadJob, entry);
    while (GatedResource::started == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(GetThreadPriority(loader->handle), THREAD_PRIORITY_BELOW_NORMAL);
    std::thread opener([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        GatedResource::open = true;
    });
    GatedResource* mine = GatedCache::Acquire("gate.bin");
    opener.join();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(entry->refCount, 1);
    EXPECT_EQ(GatedResource::started, 1);
    // Acquire raised the priority when it had to wait for the loader's job, and it is still raised
    // after that load has ended.
    EXPECT_EQ(GetThreadPriority(loader->handle), THREAD_PRIORITY_TIME_CRITICAL);
    EXPECT_TRUE(GatedCache::Release(mine));
}

// Loads on several threads map and unmap entries of an archive that is not kept mapped: the view
// counts stay exact, every mapping sees the entry's bytes, and no view is left behind.
TEST_F(ResourceCacheTest, EntriesMapAndUnmapFromSeveralThreadsAtOnce) {
    ArchiveEntry* entry = Manager()->FindEntry("gate.bin");
    const DWORD views = Win32FileMappedViewCount();
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            ArchiveManager* manager = ArchiveManager::Instance();
            for (int i = 0; i < 2000; ++i) {
                // Other threads unmap the same entry all the time; the view this thread has
                // counted must keep `data` valid until its own UnmapEntry.
                if (!manager->MapEntry(entry) || !entry->data || entry->data[0] != 'T') {
                    wrong++;
                    continue;
                }
                manager->UnmapEntry(entry);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(entry->viewCount, 0);
    // The last unmap clears the pointer, so nobody is left with the address of a view that is
    // gone.
    EXPECT_EQ(entry->data, nullptr);
    EXPECT_EQ(Win32FileMappedViewCount(), views);
}

// The loader preloads entries while the main thread acquires them: each entry is built once and
// the main thread holds the only reference.
TEST_F(ResourceCacheTest, PreloadsOnTheLoaderRaceAcquiresOnTheMainThread) {
    BackgroundLoader* loader = BackgroundLoader::Instance();
    ArchiveEntry* entry = Manager()->FindEntry("tex.jpg");
    // Which side starts first varies, hence the repeats: either the job finds the resource already
    // built or being built, or Acquire takes over what the job loads.
    for (int round = 0; round < 50; ++round) {
        g_Built = 0;
        std::atomic<bool> preloaded{false};
        loader->Enqueue(&TextureCacheT::LoadJob, entry);
        loader->Enqueue(&MarkDone, &preloaded);  // jobs run in order: this one ends after the preload
        FakeTexture* held = TextureCacheT::Acquire("tex.jpg");
        ASSERT_NE(held, nullptr);
        // Waits at least two seconds for the second job, so that both are done with the entry and
        // this round's flag before the resource is released and the flag goes out of scope.
        for (int spin = 0; spin < 20000 && !preloaded; ++spin) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ASSERT_TRUE(preloaded);
        EXPECT_EQ(g_Built, 1);
        EXPECT_EQ(entry->refCount, 1);
        EXPECT_TRUE(TextureCacheT::Release(held));
    }
}

TEST_F(ResourceCacheTest, ShutdownDestroysWhatIsLeft) {
    ASSERT_NE(TextureCacheT::Acquire("tex.jpg"), nullptr);
    ASSERT_NE(TextureCacheT::Acquire("tex.jpg"), nullptr);
    // Both references are still held, yet the resource is destroyed, and once only. Unlike
    // Release, this call also clears the type tag.
    Manager()->ReleaseCachedResources();
    EXPECT_EQ(g_Destroyed, 1);
    ArchiveEntry* entry = Manager()->FindEntry("tex.jpg");
    EXPECT_EQ(entry->resource, nullptr);
    EXPECT_EQ(entry->refCount, 0);
    EXPECT_EQ(entry->typeTag, nullptr);
}

}  // namespace
