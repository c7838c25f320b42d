/*
 * Checks what a game object does by default and how it stays in step with the wave that owns it.
 * SetOwner enters the object in the wave's members, and its destructor takes it out again and
 * calls OnMemberRemoved. The link is cut from both ends: a wave that dies first clears the owner
 * of its members, so either may be destroyed before the other.
 */
#include "projects/game/objects/GameObject.h"

#include <gtest/gtest.h>

#include <vector>

#include "projects/game/objects/GameMessage.h"
#include "projects/game/objects/Polygon.h"
#include "projects/game/waves/Wave.h"

namespace {

// Overrides just what it needs to be created, so the other answers come from GameObject.
class PlainObject : public GameObject {
public:
    bool Update(double, const InputState*) override { return true; }
    bool Draw() override { return true; }
    std::uint8_t GetGroup() override { return ObjectGroup::Shot; }
};

class CountingWave : public Wave {
public:
    std::vector<GameObject*> removed;
    WaveResult* Update(WaveResult* out, float) override { return out; }
    // Keeps the pointer for comparison only; the object is being destroyed and must not be used
    // through it later.
    void OnMemberRemoved(GameObject* member) override { removed.push_back(member); }
};

// Pins the numbers themselves, so that renumbering a constant fails here even if the code still
// compiles.
TEST(GameObjectTest, ValuesOfTheVocabulary) {
    EXPECT_EQ(GameMessage::Damage, 1);
    EXPECT_EQ(GameMessage::SetActive, 6);
    EXPECT_EQ(GameMessage::GetHp, 11);
    EXPECT_EQ(GameMessage::GetPosition2D, 13);
    EXPECT_EQ(GameMessage::Retarget, 15);
    EXPECT_EQ(GameMessage::Collect, 16);
    EXPECT_EQ(GameMessage::AddRockets, 17);
    EXPECT_EQ(GameMessage::ExtraLife, 22);
    EXPECT_EQ(ObjectGroup::Player, 1);
    EXPECT_EQ(ObjectGroup::Enemy, 2);
    EXPECT_EQ(ObjectGroup::Shot, 3);
    EXPECT_EQ(ObjectGroup::Beam, 4);
    EXPECT_EQ(ObjectList::PlayerSide, 0);
    EXPECT_EQ(ObjectList::Enemies, 1);
    EXPECT_EQ(ObjectList::PlayerShots, 2);
    EXPECT_EQ(ObjectList::EnemyShots, 3);
    EXPECT_EQ(ObjectList::Pickups, 4);
    EXPECT_EQ(ObjectList::Effects, 5);
    EXPECT_EQ(ObjectList::Scenery, 6);
}

TEST(GameObjectTest, DefaultsFileInEnemiesAndNeverHit) {
    PlainObject object;
    Polygon shape(5);
    // The default list does not follow the group: this object is in group Shot and is still filed
    // under Enemies.
    EXPECT_EQ(object.GetListIndex(), ObjectList::Enemies);
    EXPECT_FALSE(object.TestPoint(0, 0, 1, nullptr));
    EXPECT_FALSE(object.TestPolygon(&shape, nullptr));
    for (std::int32_t message : {1, 13, 20, 21, 99}) EXPECT_EQ(object.OnMessage(message, 5, nullptr), 0);
}

TEST(GameObjectTest, OwnedObjectReportsItsRemovalOnce) {
    CountingWave wave;
    auto* owned = new PlainObject;
    owned->SetOwner(&wave);
    auto* unowned = new PlainObject;
    EXPECT_EQ(wave.Members().size(), 1u);
    delete unowned;
    EXPECT_TRUE(wave.removed.empty());
    delete owned;
    ASSERT_EQ(wave.removed.size(), 1u);
    EXPECT_EQ(wave.removed[0], owned);
    EXPECT_TRUE(wave.Members().empty());
}

TEST(GameObjectTest, ChangingTheOwnerMovesTheReport) {
    CountingWave first, second;
    auto* object = new PlainObject;
    object->SetOwner(&first);
    object->SetOwner(&second);
    EXPECT_TRUE(first.Members().empty());
    delete object;
    // Checks two things: the first wave hears nothing of the deletion, and handing the object over
    // did not count as a removal either.
    EXPECT_TRUE(first.removed.empty());
    EXPECT_EQ(second.removed.size(), 1u);
}

TEST(GameObjectTest, MemberOutlivingItsWaveReportsToNobody) {
    // On the heap, so that it can be destroyed while its member is still alive.
    auto* wave = new CountingWave;
    PlainObject survivor;
    survivor.SetOwner(wave);
    delete wave;
    EXPECT_EQ(survivor.Owner(), nullptr);
    // The survivor's destructor at the end of the test must not touch the freed wave (the
    // sanitizer build would catch it).
}

}  // namespace
