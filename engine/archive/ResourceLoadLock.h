// The process-wide lock that guards the loading bits of archive entries (EntryFlagForegroundLoad,
// EntryFlagBackgroundLoad) and the first test of an entry's resource when a cache starts a load.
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
void WaitForEntryLoad(ArchiveEntry* entry, std::uint8_t bit);
