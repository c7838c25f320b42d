// The asset baker: runs every recipe linked into it and writes the results into a staging folder.
//   skyvorn_bake <staging folder>
#include <cstdio>
#include <filesystem>

#include "tools/baker/Recipe.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <staging folder>\n", argv[0]);
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(argv[1], ec);
    baker::Bakery bake(argv[1]);
    for (const auto& recipe : baker::AllRecipes()) {
        bake.currentRecipe = recipe.name;
        recipe.function(bake);
    }
    for (const auto& failure : bake.Failures()) std::fprintf(stderr, "bake failed: %s\n", failure.c_str());
    std::printf("baked %zu files\n", bake.Written().size());
    return bake.Failed() ? 1 : 0;
}
