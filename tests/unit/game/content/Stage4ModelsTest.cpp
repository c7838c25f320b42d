// Stage 4's enemies and bosses on fixture models with tags: the aiming hindus mid-boss's outline
// never turns, so its guns along the outline fire straight up the screen wherever the player is,
// while the hindus that faces its heading spins them; guns along a mount fire with the mount's
// axis as it is, so a mount drawn larger fires faster (the mid-boss at 1.25, the boss's bottom
// body at 2), while aimed guns fire at the speed as given; the twin-model enemies take their
// hit outline from the outline model.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "projects/game/content/stage4/Stage4BossWave.h"
#include "projects/game/content/stage4/Stage4Enemies.h"
#include "projects/game/content/stage4/Stage4MidBossWave.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/visuals/Bullet.h"
#include "projects/game/visuals/ModelVisual.h"
#include "tests/unit/game/content/BossScene.h"

namespace {

constexpr float OutlineRadius = 30.0f;

// A bullet as it was fired.
struct Shot {
    float x, z, dirX, dirZ, speed;
};

std::vector<std::array<float, 3>> Ring(int count) {
    std::vector<std::array<float, 3>> tags;
    for (int i = 0; i < count; ++i) {
        const float a = 6.2831853f * i / count;
        tags.push_back({OutlineRadius * std::cos(a), 0.0f, OutlineRadius * std::sin(a)});
    }
    return tags;
}

class Stage4Models : public stagetest::StageScene {
protected:
    void AddArchiveFiles(archive_fixtures::ZipBuilder& zip) override {
        for (const char* model : {"hindus.avr2", "szyszka.avr2", "sokowir.avr2", "stokrotka.avr2"}) {
            zip.Add(model, stagetest::ModelBytes(), 0);
        }
        zip.Add("hindus_col.avr2", bosstest::TaggedModelBytes(Ring(4)), 0);
        zip.Add("szyszka_col.avr2", bosstest::TaggedModelBytes(Ring(3)), 0);
        zip.Add("gruszka.avr2", bosstest::TaggedModelBytes(Ring(6)), 0);
        zip.Add("enemies_4_boss.jpg", stagetest::PngBytes(), 0);
    }

    std::vector<Bullet*> Shots(int kind) const {
        std::vector<Bullet*> out;
        for (GameObject* o = stage->lists[ObjectList::EnemyShots]; o; o = o->next) {
            auto* bullet = dynamic_cast<Bullet*>(o);
            if (bullet && bullet->kind == kind) out.push_back(bullet);
        }
        return out;
    }
    // The mid-boss of the first seed from `seed` on whose look and controller `wanted` accepts.
    std::unique_ptr<Enemy> MidBoss(bool (*wanted)(Enemy&)) {
        for (unsigned seed = 1; seed < 400; ++seed) {
            FillRandomTables(1233 + seed);
            crt::srand(seed * 7919u);
            std::unique_ptr<Enemy> boss(CreateStage4MidBoss());
            if (wanted(*boss)) {
                boss->mover.reset(new FixedMover(0.0f, 0.0f, 200.0f));
                return boss;
            }
        }
        return nullptr;
    }
    // Draws and updates the enemy for `seconds`, the player moving round it, and the bullets
    // fired of `kind`, each as it was fired (the shots of before are cleared first).
    std::vector<Shot> Fire(Enemy& enemy, int kind, float seconds) {
        stage->ClearList(ObjectList::EnemyShots);
        std::vector<Shot> fired;
        std::set<const Bullet*> seen;
        const float dt = 0.01f;
        for (float t = 0.0f; t < seconds; t += dt) {
            player->x = 250.0f * std::cos(t);
            player->z = 200.0f + 250.0f * std::sin(t);
            enemy.Draw();
            enemy.Update(dt, nullptr);
            for (Bullet* bullet : Shots(kind)) {
                if (seen.insert(bullet).second)
                    fired.push_back({bullet->x, bullet->z, bullet->dirX, bullet->dirZ, bullet->speed});
            }
        }
        return fired;
    }
};

bool AimingHindus(Enemy& e) {
    return dynamic_cast<TwinModelVisual*>(e.visual.get()) && dynamic_cast<AimController*>(e.controller.get());
}
bool TurningHindus(Enemy& e) {
    return dynamic_cast<TwinModelVisual*>(e.visual.get()) && dynamic_cast<HeadingController*>(e.controller.get());
}
bool Sokowir(Enemy& e) { return dynamic_cast<RotatorController*>(e.controller.get()) != nullptr; }

// The aiming hindus turns its body towards the player, but its outline, the mount of all four
// guns, stays as drawn: the single shots of gun 0 go straight up (0, 1), every one, and the
// ring of gun 1 starts there. The hindus that faces its heading spins its outline, and its
// shots go every way.
TEST_F(Stage4Models, AimingHindusMidBossFiresStraightUp) {
    std::unique_ptr<Enemy> aiming = MidBoss(AimingHindus);
    ASSERT_NE(aiming, nullptr);
    auto* twin = static_cast<TwinModelVisual*>(aiming->visual.get());
    ASSERT_NE(twin->outline.model, nullptr);
    ASSERT_NE(dynamic_cast<PolygonCollider*>(aiming->collider.get()), nullptr) << "outlined by its twin";
    const std::vector<Shot> up = Fire(*aiming, 26, 9.0f);
    ASSERT_GE(up.size(), 4u);
    for (const Shot& b : up) {
        EXPECT_NEAR(b.dirX, 0.0f, 1e-5f);
        EXPECT_NEAR(b.dirZ, 1.0f, 1e-5f);
        EXPECT_FLOAT_EQ(b.speed, 300.0f);
    }
    EXPECT_NEAR(twin->GetTag(0)->axisZ.z, 1.0f, 1e-5f) << "the outline never turned";
    // Its body did turn towards the moving player.
    const ModelTagFrame& body = twin->look.instance->tagFrames[0];
    EXPECT_GT(std::fabs(body.axisZ.x), 0.1f);
    const std::vector<Shot> ring = Fire(*aiming, 23, 4.5f);
    ASSERT_EQ(ring.size(), 30u);
    // Added at the head of the list, so the ring's first shot is the last seen.
    EXPECT_NEAR(ring.back().dirX, 0.0f, 1e-5f);
    EXPECT_NEAR(ring.back().dirZ, 1.0f, 1e-5f);

    std::unique_ptr<Enemy> turning = MidBoss(TurningHindus);
    ASSERT_NE(turning, nullptr);
    std::set<int> headings;
    for (const Shot& b : Fire(*turning, 26, 11.0f)) {
        EXPECT_NEAR(std::hypot(b.dirX, b.dirZ), 1.0f, 1e-4f);
        headings.insert(static_cast<int>(std::lround(std::atan2(b.dirX, b.dirZ) * 10.0f)));
    }
    EXPECT_GT(headings.size(), 2u) << "the spinning outline turns its guns";
}

// A gun along its mount fires with the mount's axis unnormalised: the sokowir mid-boss, drawn at
// 1.25, fires gun 0 at 300 along an axis of 1.25, 375 units a second; the hindus's outline is
// drawn unscaled, so its gun 0 flies at 300. The boss's bottom body (scale 2) fires its fan at
// twice its speed; the middle body's aimed fan (scale 1.5) at its speed as given.
TEST_F(Stage4Models, GunsAlongAMountFlyFasterOnALargerMount) {
    std::unique_ptr<Enemy> sokowir = MidBoss(Sokowir);
    ASSERT_NE(sokowir, nullptr);
    const std::vector<Shot> fast = Fire(*sokowir, 26, 2.5f);
    ASSERT_FALSE(fast.empty());
    for (const Shot& b : fast) {
        EXPECT_NEAR(std::hypot(b.dirX, b.dirZ), 1.25f, 1e-4f);
        EXPECT_NEAR(b.speed * std::hypot(b.dirX, b.dirZ), 375.0f, 0.05f);
    }
    std::unique_ptr<Enemy> hindus = MidBoss(AimingHindus);
    const std::vector<Shot> plain = Fire(*hindus, 26, 2.5f);
    ASSERT_FALSE(plain.empty());
    EXPECT_NEAR(plain.front().speed * std::hypot(plain.front().dirX, plain.front().dirZ), 300.0f, 0.05f);

    stage->ClearList(ObjectList::Enemies);
    auto wave = std::unique_ptr<Stage4BossWave>(static_cast<Stage4BossWave*>(Stage4BossWave::Create()));
    Enemy* middle = wave->bodies[1];
    Enemy* bottom = wave->bodies[2];
    WaveResult result;
    wave->Update(&result, 0.01f);
    const std::vector<Shot> fan = Fire(*bottom, 23, 0.6f);
    ASSERT_EQ(fan.size(), 3u);
    for (const Shot& b : fan) EXPECT_NEAR(std::hypot(b.dirX, b.dirZ), 2.0f, 1e-4f);
    const std::vector<Shot> aimed = Fire(*middle, 12, 0.6f);
    ASSERT_EQ(aimed.size(), 3u);
    for (const Shot& b : aimed) EXPECT_NEAR(std::hypot(b.dirX, b.dirZ), 1.0f, 1e-4f);
    stage->ClearList(ObjectList::Enemies);
    wave.reset();
}

// With their outline models the hindus and the szyszka are hit inside their outline (the
// outline's tags round them), not outside; the outline spins with their roll and the hit shape
// follows it.
TEST_F(Stage4Models, TwinModelEnemiesAreOutlinedByTheirTwin) {
    for (Enemy* (*build)(float, float, float, float) : {CreateHindusEnemy, CreateSzyszkaEnemy}) {
        std::unique_ptr<Enemy> enemy(build(0.0f, 100.0f, 0.0f, 0.0f));
        ASSERT_NE(dynamic_cast<PolygonCollider*>(enemy->collider.get()), nullptr);
        enemy->mover.reset(new FixedMover(0.0f, 0.0f, 100.0f));
        enemy->Draw();
        EXPECT_TRUE(enemy->TestPoint(2.0f, 102.0f, 0, nullptr));
        EXPECT_FALSE(enemy->TestPoint(0.0f, 100.0f + 2.0f * OutlineRadius, 0, nullptr));
    }
    // The hindus fires its pair from the outline's tag 1, which spins round it with its roll.
    std::unique_ptr<Enemy> hindus(CreateHindusEnemy(0.0f, 100.0f, 0.0f, 0.0f));
    hindus->mover.reset(new FixedMover(0.0f, 0.0f, 100.0f));
    std::set<int> origins;
    const std::vector<Shot> pairs = Fire(*hindus, 27, 6.1f);
    ASSERT_EQ(pairs.size(), 8u) << "a pair every 1.5 s";
    for (const Shot& b : pairs) {
        EXPECT_NEAR(std::hypot(b.x - 0.0f, b.z - 100.0f), OutlineRadius, 0.5f) << "from the outline's tag";
        origins.insert(static_cast<int>(std::lround(b.x)));
    }
    EXPECT_GT(origins.size(), 2u);
}

}  // namespace
