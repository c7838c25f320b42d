// The process-wide lock that guards the cache state of archive entries: the loading bits
// (EntryFlagForegroundLoad, EntryFlagBackgroundLoad), `resource`, `refCount` and `typeTag` while
// loads may run on more than one thread. Every function here is safe from any thread.
#pragma once

#include "engine/archive/ArchiveEntry.h"
#include "platform/win32/Win32System.h"

#include <cstdint>

// The lock, created on first use; DeleteResourceLoadLock runs at program exit.
extern CRITICAL_SECTION* g_ResourceLoadLock;
CRITICAL_SECTION* GetResourceLoadLock();
void DeleteResourceLoadLock();

void EnterResourceLoadLock();
void LeaveResourceLoadLock();

// Waits, without holding the lock, until `bit` of entry->flags is clear. For a background load
// the loader thread is raised to time-critical priority first, so that it finishes its job.
// Called without the lock held; it sleeps on a condition until a load ends, not in a poll.
void WaitForEntryLoad(ArchiveEntry* entry, std::uint8_t bit);
// Wakes the waiters of WaitForEntryLoad; a load calls it after clearing its bit (lock held or not).
void NotifyEntryLoadEnded();
