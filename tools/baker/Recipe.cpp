/*
 * Gathers the recipes that static objects register at start-up and writes what they produce into a
 * staging folder. AllRecipes hands them out, and each recipe then calls back into a Bakery.
 * WriteImage and WriteModel check and encode their input before passing the bytes to Write, the
 * one place that touches the disk. Problems are collected instead of stopping the run, each
 * prefixed with currentRecipe, so that must be set before a recipe runs.
 */
#include "tools/baker/Recipe.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace baker {
namespace {
// A static inside the function is built on first use, so registrations from other source files
// find it ready whatever order their static objects start in.
std::vector<RecipeEntry>& Registry() {
    static std::vector<RecipeEntry> recipes;
    return recipes;
}
}  // namespace

RecipeRegistration::RecipeRegistration(const char* name, RecipeFunction function) {
    Registry().push_back({name, function});
}

const std::vector<RecipeEntry>& AllRecipes() {
    auto& r = Registry();
    // Registration order across source files is not defined, so sorting by name gives a stable run
    // order. Converting to std::string compares the text and not the pointers.
    std::sort(r.begin(), r.end(),
              [](const RecipeEntry& a, const RecipeEntry& b) { return std::string(a.name) < b.name; });
    return r;
}

Bakery::Bakery(std::string outputDir) : outputDir(std::move(outputDir)) {}

void Bakery::Fail(const std::string& message) { failures.push_back(currentRecipe + ": " + message); }

void Bakery::Write(const std::string& archiveName, const std::vector<std::uint8_t>& bytes) {
    // EncodeOggVorbis reports a refused setup by returning no bytes, and this is where that
    // becomes a recorded failure.
    if (bytes.empty()) {
        Fail("\"" + archiveName + "\" came out empty");
        return;
    }
    if (std::find(written.begin(), written.end(), archiveName) != written.end()) {
        Fail("\"" + archiveName + "\" is made by two recipes");
        return;
    }
    std::string relative = archiveName;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const std::filesystem::path path = std::filesystem::path(outputDir) / relative;
    std::error_code ec;
    // The error code is not examined here because a missing folder makes the stream fail to open,
    // which the check after the write reports.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        Fail("cannot write " + path.string());
        return;
    }
    written.push_back(archiveName);
}

void Bakery::WriteImage(const std::string& archiveName, const Image& image, ImageFormat format, bool anySize) {
    auto powerOfTwo = [](int v) {
        // v & (v - 1) clears the lowest set bit, leaving 0 only for a power of two: 64 & 63 is 0,
        // while 96 & 95 is 64.
        return v > 0 && (v & (v - 1)) == 0;
    };
    if (!anySize && (!powerOfTwo(image.Width()) || !powerOfTwo(image.Height()))) {
        Fail("\"" + archiveName + "\" is " + std::to_string(image.Width()) + " x " + std::to_string(image.Height()) +
             ", not a power of two on each side");
        return;
    }
    Write(archiveName, format == ImageFormat::Jpeg ? image.EncodeJpeg(92) : image.EncodePng(true));
}

void Bakery::WriteModel(const std::string& archiveName, const ModelData& model) {
    const std::string problem = CheckWritable(model);
    if (!problem.empty()) {
        Fail("\"" + archiveName + "\": " + problem);
        return;
    }
    Write(archiveName, WriteAvr2(model));
}

}  // namespace baker
