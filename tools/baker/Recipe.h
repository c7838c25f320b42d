// Recipes: each asset of the archive is made by one small function registered by name. A recipe file under
// data/ holds one or more of them:
//
//     SKYVORN_RECIPE(ParticleGlow) { bake.Write("graphics\\part_11.jpg", image.EncodeJpeg()); }
//
// The baker program runs every registered recipe and writes the results into a staging folder, with the
// archive's '\' separators turned into folders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/baker/ModelData.h"
#include "tools/baker/Painter.h"

namespace baker {

class Bakery {
public:
    explicit Bakery(std::string outputDir);

    // Writes one file under its archive name ("graphics\part_00.jpg"). A second write of a name fails the bake.
    void Write(const std::string& archiveName, const std::vector<std::uint8_t>& bytes);
    // Checks and writes a model; a model that cannot be written fails the bake.
    void WriteModel(const std::string& archiveName, const ModelData& model);
    // Encodes and writes a texture: JPEG (no alpha) or PNG (with alpha). Textures are loaded at their own size,
    // so both sides must be powers of two unless `anySize` is set (full-screen pictures are scaled on load).
    enum class ImageFormat { Jpeg, Png };
    void WriteImage(const std::string& archiveName, const Image& image, ImageFormat format, bool anySize = false);
    // Records a failure; the baker ends with a non-zero status after all recipes ran.
    void Fail(const std::string& message);

    const std::vector<std::string>& Written() const { return written; }
    bool Failed() const { return !failures.empty(); }
    const std::vector<std::string>& Failures() const { return failures; }
    std::string currentRecipe;

private:
    std::string outputDir;
    std::vector<std::string> written;
    std::vector<std::string> failures;
};

using RecipeFunction = void (*)(Bakery& bake);

struct RecipeRegistration {
    RecipeRegistration(const char* name, RecipeFunction function);
};

struct RecipeEntry {
    const char* name;
    RecipeFunction function;
};
const std::vector<RecipeEntry>& AllRecipes();

}  // namespace baker

#define SKYVORN_RECIPE(id)                                               \
    static void id(::baker::Bakery& bake);                               \
    static const ::baker::RecipeRegistration id##Registration(#id, &id); \
    static void id([[maybe_unused]] ::baker::Bakery& bake)
