/*
 * Checks parsed model files against fixed rules and per-model expectations, and reads those
 * expectations from text. ParseRules turns each rule line into a file name with a
 * ModelExpectation; ValidateModel takes such an expectation with the bytes of a model and returns
 * its findings as messages. The two share no state, and matching a rule's file name to a model is
 * left to the caller. A model that parses is checked to the end, so one run reports its problems
 * together, while rule parsing stops at the first bad line.
 */
#include "tools/validator/ModelRules.h"

#include <cmath>
#include <sstream>

#include "engine/model/ModelFile.h"

namespace validator {
namespace {

// Returns the first animation with exactly this name, case included, or null. The pointer leads
// into m.animations, so it is valid only while the model lives unchanged.
const ModelFileAnimation* FindAnimation(const ModelFileData& m, const std::string& name) {
    for (const auto& a : m.animations)
        if (a.name == name) return &a;
    return nullptr;
}

bool ColourInRange(const float base[4], const float range[4]) {
    for (int i = 0; i < 4; ++i) {
        const float r = std::fabs(range[i]);
        if (base[i] - r < 0.0f || base[i] + r > 1.0f) return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> ValidateModel(const void* data, std::size_t size, const ModelExpectation& expectation) {
    std::vector<std::string> problems;
    ModelFileData m;
    // Every later check reads the parsed model, so a refused file ends with this single problem.
    if (!ParseModelFile(data, size, &m)) {
        problems.push_back("the engine's reader refuses the file");
        return problems;
    }
    const auto& h = m.header;

    // An "IDLE" animation with keyframes: without one, tags collapse to the origin and no mesh is drawn.
    const ModelFileAnimation* idle = FindAnimation(m, "IDLE");
    // IDLE is required of every model, whether or not the expectation lists it.
    if (!idle || idle->keyframes.empty()) problems.push_back("no \"IDLE\" animation with keyframes");
    for (const auto& name : expectation.animations) {
        const ModelFileAnimation* a = FindAnimation(m, name);
        if (!a || a->keyframes.empty()) problems.push_back("no \"" + name + "\" animation with keyframes");
    }

    if (h.tagCount < expectation.minTags)
        problems.push_back("has " + std::to_string(h.tagCount) + " tags, needs " + std::to_string(expectation.minTags));
    if (h.emitterCount < expectation.minEmitters)
        problems.push_back("has " + std::to_string(h.emitterCount) + " emitters, needs " +
                           std::to_string(expectation.minEmitters));

    if (expectation.outlineOnly) {
        if (h.triangleCount != 0) problems.push_back("an outline-only model has triangles");
        if (h.vertexCount == 0) problems.push_back("an outline-only model needs at least one vertex");
    } else if (h.triangleCount == 0) {
        problems.push_back("has no triangles");
    }

    // Tags in every frame, with unit quaternions and finite positions.
    for (std::size_t f = 0; f < m.frames.size(); ++f) {
        // A wrong tag count is reported, but the loop below runs over the tags really present, so
        // it stays in bounds.
        if (m.frames[f].tags.size() != h.tagCount) problems.push_back("frame " + std::to_string(f) + " lacks tags");
        for (std::size_t t = 0; t < m.frames[f].tags.size(); ++t) {
            const ModelTag& tag = m.frames[f].tags[t];
            const float* q = tag.rotation;
            const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
            // The negated comparison also catches a NaN length, which compares false with
            // everything. A length of 1.0005 passes; 1.002 is reported.
            if (!(std::fabs(length - 1.0f) < 1e-3f)) {
                problems.push_back("tag " + std::to_string(t) + " of frame " + std::to_string(f) +
                                   " has a quaternion of length " + std::to_string(length));
            }
            if (!std::isfinite(tag.position[0]) || !std::isfinite(tag.position[1]) || !std::isfinite(tag.position[2]))
                problems.push_back("tag " + std::to_string(t) + " of frame " + std::to_string(f) + " is not finite");
        }
    }

    // Null when the model has no DEATH animation; the emitter window check is then skipped.
    const ModelFileAnimation* death = FindAnimation(m, "DEATH");
    for (std::size_t e = 0; e < m.emitters.size(); ++e) {
        const ModelFileEmitter& em = m.emitters[e];
        const std::string label = "emitter " + std::to_string(e) + (em.name.empty() ? "" : " \"" + em.name + "\"");
        // Colours are packed into bytes; values outside 0..1 wrap around.
        if (!ColourInRange(em.colour0Base, em.colour0Range) || !ColourInRange(em.colour1Base, em.colour1Range))
            problems.push_back(label + ": colour base +- range leaves 0..1");
        if (em.textureRow > 3 || em.textureColumn > 3) problems.push_back(label + ": particle texture outside 0..3");
        // An enemy is removed only once its particles have died out: a continuous emitter must have closed
        // its window before the death animation's clock starts, or the object never goes away.
        const bool continuous = em.rate > 0.0f && em.spawnDisabled == 0;
        if (continuous && death) {
            // The window must end above 0 and more than 0.3 before the death clock starts. With a
            // clock start of 5.0, an end of 4.5 passes, while 4.8 and 0 are both reported. The
            // negations make a NaN end fail too.
            if (!(em.windowEnd > 0.0f) || !(em.windowEnd < death->clockStart - 0.3f))
                problems.push_back(label + ": window end " + std::to_string(em.windowEnd) +
                                   " does not close before DEATH starts at " + std::to_string(death->clockStart));
        }
    }
    return problems;
}

// Rules are appended without clearing the vector, and on failure the lines parsed before the bad
// one remain in it.
bool ParseRules(const std::string& text, std::vector<RuleLine>* rules, std::string* error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const auto hash = line.find('#');
        // The comment is cut before the line is split, so a '#' ends the line even inside a value.
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        RuleLine rule;
        // Blank and comment-only lines yield no word and are skipped, though they still count
        // towards the line number in messages.
        if (!(words >> rule.file)) continue;
        std::string word;
        while (words >> word) {
            const auto eq = word.find('=');
            // Without '=' the position is npos, so the key is the whole word and the value is
            // empty. "tags=3" splits into "tags" and "3".
            const std::string key = word.substr(0, eq);
            const std::string value = eq == std::string::npos ? "" : word.substr(eq + 1);
            try {
                if (key == "tags" && !value.empty()) {
                    // std::stoul throws when no number can be read or it is too large; the catch
                    // below turns that into the "bad number" message.
                    rule.expectation.minTags = std::stoul(value);
                } else if (key == "emitters" && !value.empty()) {
                    rule.expectation.minEmitters = std::stoul(value);
                } else if (key == "animations" && !value.empty()) {
                    std::istringstream names(value);
                    std::string name;
                    while (std::getline(names, name, ','))
                        if (!name.empty()) rule.expectation.animations.push_back(name);
                } else if (key == "outline-only" && eq == std::string::npos) {
                    // Accepted only as a bare word: "outline-only=1" falls through to the unknown
                    // rule error, as does "tags=" with its empty value.
                    rule.expectation.outlineOnly = true;
                } else {
                    *error = "line " + std::to_string(number) + ": unknown rule \"" + word + "\"";
                    return false;
                }
            } catch (...) {
                *error = "line " + std::to_string(number) + ": bad number in \"" + word + "\"";
                return false;
            }
        }
        rules->push_back(rule);
    }
    return true;
}

}  // namespace validator
