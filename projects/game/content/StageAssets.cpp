/*
 * Keeps a stack of acquired model and texture handles, so that a second preload can overlap the
 * first. Each Preload pushes one set and each Release pops one.
 */
#include "projects/game/content/StageAssets.h"

#include "engine/core/TextureResource.h"
#include "engine/model/ModelCache.h"

StageAssets::StageAssets(std::initializer_list<const char*> modelNames, std::initializer_list<const char*> textureNames)
    : modelNames(modelNames.begin(), modelNames.end()), textureNames(textureNames.begin(), textureNames.end()) {}

void StageAssets::Preload() {
    HeldSet set;
    for (const std::string& name : modelNames) {
        // Failed names leave no null in the set, so Release can hand back each stored handle
        // unchecked.
        if (Model* model = ModelCache::Acquire(name)) set.models.push_back(model);
    }
    for (const std::string& name : textureNames) {
        if (TextureResource* texture = g_TextureCache.Acquire(name)) set.textures.push_back(texture);
    }
    held.push_back(std::move(set));
}

void StageAssets::Release() {
    if (held.empty()) return;
    // Moved out before the pop, which would otherwise destroy the only record of the references
    // still to be dropped.
    HeldSet set = std::move(held.back());
    held.pop_back();
    for (Model* model : set.models) ModelCache::Release(model);
    for (TextureResource* texture : set.textures) g_TextureCache.Release(texture);
}
