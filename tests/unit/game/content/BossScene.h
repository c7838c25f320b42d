// The boss tests' scene: the stage scene with the boss's models and textures in its archive. The
// spine model carries its tags at the four gond places around it, in order (up, right, down and
// left of the spine, SpineRadius away), or fewer of them when a test asks; the core and the gonds
// are small models with two tags.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "projects/game/content/stage1/BossBeam.h"
#include "projects/game/content/stage1/Stage1BossWave.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/WanderMover.h"
#include "tests/unit/game/stage/StageScene.h"

namespace bosstest {

constexpr float SpineRadius = 200.0f;

// A small model whose tags stand still at the given model-space positions.
inline archive_fixtures::Bytes TaggedModelBytes(const std::vector<std::array<float, 3>>& tags) {
    ModelFileData d = MakeSampleModel(3, 2, static_cast<std::uint8_t>(tags.size()), false);
    for (ModelFileFrame& frame : d.frames) {
        for (std::size_t k = 0; k < tags.size(); ++k) {
            for (int c = 0; c < 3; ++c) frame.tags[k].position[c] = tags[k][c];
        }
    }
    AvrWriter w;
    w.File(d, {"unused"});
    return w.bytes;
}

inline std::vector<std::array<float, 3>> GondPlaces(int count) {
    const std::vector<std::array<float, 3>> all = {
        {0.0f, 0.0f, SpineRadius}, {SpineRadius, 0.0f, 0.0f}, {0.0f, 0.0f, -SpineRadius}, {-SpineRadius, 0.0f, 0.0f}};
    return {all.begin(), all.begin() + count};
}

class BossScene : public stagetest::StageScene {
protected:
    int spineTags = 4;  // tags of "spine.avr2"; below 0: the archive has no spine model
    std::unique_ptr<Stage1BossWave> wave;
    WaveResult result;

    void AddArchiveFiles(archive_fixtures::ZipBuilder& zip) override {
        zip.Add("core.avr2", stagetest::ModelBytes(), 0);
        zip.Add("gond.avr2", stagetest::ModelBytes(), 0);
        if (spineTags >= 0) zip.Add("spine.avr2", TaggedModelBytes(GondPlaces(spineTags)), 0);
        zip.Add("enemies_boss.jpg", stagetest::PngBytes(), 0);
        zip.Add("beam.jpg", stagetest::PngBytes(), 0);
    }

    void TearDown() override {
        StageScene::TearDown();  // the parts go first and report to the wave
        wave.reset();
    }

    void StartBoss() { wave.reset(static_cast<Stage1BossWave*>(Stage1BossWave::Create())); }

    // One frame as play runs it for the boss: the wave, then the enemies' update and drawing.
    void Frame(float dt = 1.0f / 60.0f) {
        wave->Update(&result, dt);
        stage->UpdateList(dt, &input, ObjectList::Enemies);
        stage->DrawList(ObjectList::Enemies);
    }
    void Run(float seconds, float dt = 1.0f / 60.0f) {
        for (float t = 0.0f; t < seconds; t += dt) Frame(dt);
    }

    bool Listed(const GameObject* object) {
        for (GameObject* o = stage->lists[ObjectList::Enemies]; o; o = o->next)
            if (o == object) return true;
        return false;
    }
    // The fixed mover's place of a part.
    static const FixedMover& Place(Enemy* part) { return *static_cast<FixedMover*>(part->mover.get()); }
    static const RotatorController& Spin(Enemy* part) {
        return *static_cast<RotatorController*>(part->controller.get());
    }
};

}  // namespace bosstest
