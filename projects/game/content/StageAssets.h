// The models and textures a stage holds while it is played, so that enemies built during play
// find them resident. Preload acquires each name once through its cache and keeps the handles it
// got; Release drops exactly those handles. Names that cannot be had (not in the archive, another
// kind of resource, a failed load) are skipped by both.
//
// Preloads and releases pair up like brackets: each Preload keeps a new set of handles and each
// Release drops the most recent set, so a second stage built while another holds the assets
// takes and gives back its own references. A Release with no set held does nothing. Every set
// must be released before the archive that holds the resources is taken down.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

class Model;
struct TextureResource;

class StageAssets {
public:
    StageAssets(std::initializer_list<const char*> modelNames, std::initializer_list<const char*> textureNames);
    StageAssets(const StageAssets&) = delete;
    StageAssets& operator=(const StageAssets&) = delete;

    // Acquires every model, then every texture, and keeps what was acquired as a new set.
    void Preload();
    // Drops the references of the most recent set (models first, then textures); nothing when
    // no set is held.
    void Release();

    // Sets of handles held (preloads not yet released).
    std::size_t HeldSets() const { return held.size(); }
    // Handles in the most recent set; 0 when none is held.
    std::size_t HeldModels() const { return held.empty() ? 0 : held.back().models.size(); }
    std::size_t HeldTextures() const { return held.empty() ? 0 : held.back().textures.size(); }

private:
    struct HeldSet {
        std::vector<Model*> models;              // one model-cache reference each
        std::vector<TextureResource*> textures;  // one texture-cache reference each
    };

    std::vector<std::string> modelNames;
    std::vector<std::string> textureNames;
    std::vector<HeldSet> held;
};
