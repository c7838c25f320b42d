// The cache of bitmap fonts loaded from ".gly" archive entries, shared by file name.
#pragma once

#include "engine/archive/ResourceCache.h"
#include "engine/font/BitmapFont.h"

using FontCache = ResourceCache<BitmapFont>;

// The cache instance (stateless).
inline FontCache* g_FontCache() { return FontCache::Instance(); }
