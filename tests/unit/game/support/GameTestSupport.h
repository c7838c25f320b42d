// Stand-ins for the parts of play that the object tests do not build: a visual with a square of
// tags around the enemy that records what it is told, a player that only answers its position,
// and a stage fixture that records every reported collision.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/base/FastMath.h"
#include "engine/model/ModelInstance.h"
#include "platform/crt/CRand.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/Visual.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/stage/Stage.h"

// Tag 0 is the enemy itself, facing down the screen (Z axis (0, 0, -1)); tags 1 to 4 are the
// corners of a square of half-side `radius` around it, counter-clockwise from the lower left.
// Each drawing places the tags, asks the collider to rebuild its outline and switches the enemy
// on (off once dying). The death sequence starts when the enemy's hit points fall below 1 and
// ends `deathTime` seconds later.
class TestVisual : public Visual {
public:
    struct Record {
        int hits = 0;          // Damage messages
        int stopEmitters = 0;  // StopEmitters messages
        int collects = 0;
        int draws = 0;
        int deaths = 0;  // death sequences started
    };

    float radius;
    float deathTime;
    float deathTimer = -1.0f;
    bool hasTags = true;
    ModelTagFrame tags[5] = {};
    std::shared_ptr<Record> record = std::make_shared<Record>();

    explicit TestVisual(float radius = 10.0f, float deathTime = 0.0f) : radius(radius), deathTime(deathTime) {
        PlaceTags(0.0f, 0.0f);
    }

    void PlaceTags(float x, float z) {
        const float corners[5][2] = {{0, 0}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int i = 0; i < 5; ++i) {
            tags[i].origin = D3DXVECTOR3(x + corners[i][0] * radius, 0.0f, z + corners[i][1] * radius);
            tags[i].axisX = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
            tags[i].axisY = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
            tags[i].axisZ = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
        }
    }

    bool Update(double dt, const InputState*, Enemy* owner) override {
        if (deathTimer < 0.0f && owner->hp < 1) {
            deathTimer = 0.0f;
            ++record->deaths;
            owner->active = 0;
            owner->weaponsEnabled = 0;
            return deathTime > 0.0f;
        }
        if (deathTimer >= 0.0f) {
            deathTimer += static_cast<float>(dt);
            return deathTimer < deathTime;
        }
        return true;
    }

    bool Draw(float x, float, float z, float, float, float, float, Enemy* owner) override {
        ++record->draws;
        PlaceTags(x, z);
        if (owner->collider) owner->collider->OnMessage(GameMessage::RebuildShape, 0, this);
        owner->OnMessage(GameMessage::SetActive, deathTimer < 0.0f ? 1 : 0, nullptr);
        return true;
    }

    std::int32_t OnMessage(std::int32_t message, std::int32_t, void*) override {
        if (message == GameMessage::Damage) ++record->hits;
        if (message == GameMessage::StopEmitters) ++record->stopEmitters;
        if (message == GameMessage::Collect) ++record->collects;
        return 0;
    }

    const ModelTagFrame* GetTag(std::int32_t index) override {
        if (!hasTags || index < 0 || index > 4) return nullptr;
        return &tags[index];
    }
};

// Answers only its position, like the player does for aiming.
class FakePlayer : public GameObject {
public:
    float x, z;
    FakePlayer(float x, float z) : x(x), z(z) {}
    bool Update(double, const InputState*) override { return true; }
    bool Draw() override { return true; }
    std::uint8_t GetGroup() override { return ObjectGroup::Player; }
    std::int32_t GetListIndex() override { return ObjectList::PlayerSide; }
    std::int32_t OnMessage(std::int32_t message, std::int32_t, void* data) override {
        if (message == GameMessage::GetPosition2D && data) {
            static_cast<float*>(data)[0] = x;
            static_cast<float*>(data)[1] = z;
        }
        return 0;
    }
};

// A stage with seeded random tables whose collisions are recorded as (other, self).
class StageFixture : public ::testing::Test {
protected:
    std::unique_ptr<Stage> stage;
    std::vector<std::pair<GameObject*, GameObject*>> collisions;

    void SetUp() override {
        FillRandomTables(1234);
        crt::srand(1);
        stage = std::make_unique<Stage>(0, 0);
        stage->collisionHandler = [this](GameObject* other, GameObject* self) {
            collisions.emplace_back(other, self);
        };
    }
    void TearDown() override { stage.reset(); }

    int CountList(std::int32_t list) {
        int count = 0;
        for (GameObject* o = stage->lists[list]; o; o = o->next) ++count;
        return count;
    }
};
