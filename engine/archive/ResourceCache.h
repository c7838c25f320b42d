// Reference-counted resource caches keyed by archive file name. A cache keeps nothing of its own:
// the resource, its reference count, its type and its loading state live in the file's
// ArchiveEntry. ResourceCache<T> is stateless; each resource type has its instance, e.g.
//     using TextureCache = ResourceCache<TextureResource>;
//
// Requirements on T:
//  - its first field is `ArchiveEntry* entry` (public), the entry it was built from;
//  - default constructible; `bool LoadFromStream(ArchiveStream* stream)`;
//  - its destructor is the destroy step (release device objects, sounds, streams ...): the cache
//    destroys a resource with `delete`, also when its load failed.
//
// The type tag of a cached resource is the address of ResourceCache<T>::DeleteResource.
//
// Threads: all calls in the game come from the main thread. Load (either acquire), LoadJob and
// Release are also safe from the BackgroundLoader thread or any other thread, and so is Acquire
// while no archive is being mounted (its name lookup is ArchiveManager::FindEntry's): the
// entry's cache state is read and written under the resource-load lock, the build runs outside
// it (mapping the entry under the archive manager's own lock), and a load that finds another one
// running on the entry waits for it on a condition. T::LoadFromStream runs on the loading
// thread: what it touches beyond its own resource (the render device, say) must allow that.
// ArchiveManager::ReleaseCachedResources, which destroys what is left, runs on the main thread
// once no other thread loads.
#pragma once

#include "engine/archive/ArchiveEntry.h"
#include "engine/archive/ArchiveManager.h"
#include "engine/archive/ArchiveStream.h"

#include <cstdint>
#include <new>
#include <string>

// Implemented in ResourceLoadLock.cpp (keeps the platform lock out of this header).
void EnterResourceLoadLock();
void LeaveResourceLoadLock();
void WaitForEntryLoad(ArchiveEntry* entry, std::uint8_t bit);
void NotifyEntryLoadEnded();

template <class T>
class ResourceCache {
public:
    // The instance (stateless; the members may equally be called as ResourceCache<T>::Acquire).
    static ResourceCache* Instance() {
        static ResourceCache instance;
        return &instance;
    }
    static void DestroyInstance() {}

    static ResourceTypeTag Tag() { return &ResourceCache::DeleteResource; }

    // The resource of that file with one more reference; null when no mounted archive holds the
    // file, when it is cached as another type, or when the load fails (a later call retries).
    static T* Acquire(const char* name) {
        ArchiveEntry* entry = ArchiveManager::Instance()->FindEntry(name);
        if (!entry) {
            return nullptr;
        }
        // Load tests `resource` under the lock: a cached resource gets its reference added
        // there, a missing one is built (or taken from a load already running on the entry).
        return Load(entry, 1);
    }
    static T* Acquire(const std::string& name) { return Acquire(name.c_str()); }

    // Drops one reference; true when the resource was destroyed (the entry's typeTag and count
    // stay; the next Acquire builds the resource again).
    static bool Release(T* resource) {
        if (!resource || !resource->entry) {
            return false;
        }
        ArchiveEntry* entry = resource->entry;
        EnterResourceLoadLock();
        entry->refCount -= 1;
        if (entry->refCount > 0) {
            LeaveResourceLoadLock();
            return false;
        }
        entry->resource = nullptr;
        LeaveResourceLoadLock();
        delete resource;
        return true;
    }

    // Builds the entry's resource. acquire 1 leaves the caller holding one reference to a
    // resource of this type (fresh: count 1; present or finished by another load: +1);
    // acquire 0 builds a resource nobody holds yet. A load that finds another load of the entry
    // running waits until it has ended and takes its result.
    static T* Load(ArchiveEntry* entry, std::uint8_t acquire) {
        if (!entry) {
            return nullptr;
        }
        const std::uint8_t bit = acquire ? EntryFlagForegroundLoad : EntryFlagBackgroundLoad;
        EnterResourceLoadLock();
        for (;;) {
            if (entry->resource) {
                if (acquire && entry->typeTag == Tag()) {
                    entry->refCount += 1;
                }
                T* present = entry->typeTag == Tag() ? static_cast<T*>(entry->resource) : nullptr;
                LeaveResourceLoadLock();
                return present;
            }
            const std::uint8_t running = entry->flags & (EntryFlagBackgroundLoad | EntryFlagForegroundLoad);
            if (!running) {
                break;
            }
            LeaveResourceLoadLock();
            WaitForEntryLoad(entry,
                             (running & EntryFlagBackgroundLoad) ? EntryFlagBackgroundLoad : EntryFlagForegroundLoad);
            EnterResourceLoadLock();
            if (!entry->resource) {
                // The other load failed (or is still followed by a further one): the caller gets
                // no resource from it. Returning keeps the retry with the caller (next Acquire).
                const std::uint8_t still = entry->flags & (EntryFlagBackgroundLoad | EntryFlagForegroundLoad);
                if (!still) {
                    LeaveResourceLoadLock();
                    return nullptr;
                }
            }
        }
        entry->flags |= bit;
        LeaveResourceLoadLock();

        T* built = new (std::nothrow) T();
        bool loaded = false;
        bool mapped = false;
        if (built) {
            built->entry = entry;
            ArchiveManager* manager = ArchiveManager::Instance();
            mapped = manager->MapEntry(entry);
            if (mapped) {
                ArchiveStream stream(entry);
                loaded = built->LoadFromStream(&stream);
                stream.Close();
                manager->UnmapEntry(entry);
            }
        }
        if (!loaded) {
            delete built;
            built = nullptr;
        }

        EnterResourceLoadLock();
        if (built) {
            entry->refCount = acquire ? 1 : 0;
            entry->resource = built;
            entry->typeTag = Tag();
        }
        entry->flags &= static_cast<std::uint8_t>(~bit);
        T* result = static_cast<T*>(entry->resource);
        if (entry->typeTag != Tag()) {
            result = nullptr;
        }
        NotifyEntryLoadEnded();
        LeaveResourceLoadLock();
        return result;
    }

    // A BackgroundLoader job that preloads an entry (argument: the ArchiveEntry*).
    static void LoadJob(void* entry, std::uint8_t acquire) { Load(static_cast<ArchiveEntry*>(entry), acquire); }

    // Destroys and frees a resource of this type (nothing for null). Its address is the type tag.
    static void DeleteResource(void* resource) { delete static_cast<T*>(resource); }
};
