// Checks every baked model against the game's rules:
//   skyvorn_validate <rules file> <staging folder>
// Every ".avr2" in the folder is checked with the common rules and, when the rules file names it, with its
// own; a model named in the rules file but missing is an error too. Exit status 1 on any problem.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "tools/validator/ModelRules.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <rules file> <staging folder>\n", argv[0]);
        return 2;
    }
    std::ifstream rulesFile(argv[1]);
    if (!rulesFile) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    const std::string text((std::istreambuf_iterator<char>(rulesFile)), std::istreambuf_iterator<char>());
    std::vector<validator::RuleLine> rules;
    std::string error;
    if (!validator::ParseRules(text, &rules, &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 2;
    }
    std::map<std::string, validator::ModelExpectation> byFile;
    for (const auto& r : rules) byFile[r.file] = r.expectation;

    int failures = 0, checked = 0;
    std::error_code ec;
    for (const auto& item : fs::recursive_directory_iterator(argv[2], ec)) {
        if (!item.is_regular_file() || item.path().extension() != ".avr2") continue;
        const std::string name = fs::relative(item.path(), argv[2]).generic_string();
        std::ifstream file(item.path(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        validator::ModelExpectation expectation;
        if (auto it = byFile.find(name); it != byFile.end()) {
            expectation = it->second;
            byFile.erase(it);
        }
        for (const auto& problem : validator::ValidateModel(bytes.data(), bytes.size(), expectation)) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), problem.c_str());
            ++failures;
        }
        ++checked;
    }
    for (const auto& [name, expectation] : byFile) {
        std::fprintf(stderr, "%s: named in the rules but not baked\n", name.c_str());
        ++failures;
    }
    std::printf("validated %d models, %d problems\n", checked, failures);
    return failures == 0 ? 0 : 1;
}
