// The rules every model of the archive must follow for the game to work, checked on the bytes of an
// ".avr2" file with the engine's own reader. The build runs them over every baked model and fails when one
// is broken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace validator {

// What one model must have beyond the common rules (from the rules file).
struct ModelExpectation {
    std::size_t minTags = 0;
    std::size_t minEmitters = 0;
    std::vector<std::string> animations;  // names that must exist with at least one keyframe
    bool outlineOnly = false;             // no triangles, at least one vertex
};

// Checks one model file. Returns the problems found; empty when the model is fine.
std::vector<std::string> ValidateModel(const void* data, std::size_t size, const ModelExpectation& expectation);

// Parses the rules file: one line per model, "<file name> key=value ...", '#' comments. Keys: tags=<min>,
// emitters=<min>, animations=<A,B,...>, outline-only. Returns false with a message on a malformed line.
struct RuleLine {
    std::string file;
    ModelExpectation expectation;
};
bool ParseRules(const std::string& text, std::vector<RuleLine>* rules, std::string* error);

}  // namespace validator
