// The cache through which models are shared by file name (see engine/archive/ResourceCache.h):
// ModelCache::Acquire("bird.avr2") builds the Model on first use; a damaged file gives null.
#pragma once

#include "engine/archive/ResourceCache.h"
#include "engine/model/Model.h"

using ModelCache = ResourceCache<Model>;
