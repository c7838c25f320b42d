/*
 * Checks the in-memory profile list: adding, finding by name, deleting the selected entry and
 * scrambling a name in place. These functions work on two globals, the list and the index of the
 * selected profile, where -1 means none. The fixture resets both around each test, so no test
 * depends on another.
 */
#include "projects/game/frontend/Profiles.h"

#include <gtest/gtest.h>

#include "projects/game/player/ProfileRecord.h"

namespace {

class ProfilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Profiles.clear();
        g_CurrentProfile = -1;
    }
    void TearDown() override { SetUp(); }
};

TEST_F(ProfilesTest, NewProfileHasTheStartValuesAndIsNeitherSelectedNorFirst) {
    AddProfile("Ann");
    AddProfile("Bob");
    ASSERT_EQ(g_Profiles.size(), 2u);
    // This reference points into the vector and holds only while no profile is added or removed.
    const ProfileRecord& bob = g_Profiles[1];
    EXPECT_EQ(bob.name, "Bob");
    EXPECT_EQ(bob.score, 0);
    EXPECT_EQ(bob.bestDifficulty, 0);
    EXPECT_EQ(bob.bestStage, 0);
    EXPECT_EQ(bob.gunLevel, 1);
    EXPECT_EQ(bob.rockets, 10);
    EXPECT_EQ(bob.healthRegen, 1);
    EXPECT_EQ(bob.energyRegen, 1);
    EXPECT_EQ(bob.lives, 3);
    EXPECT_EQ(bob.Name_num, 0);
    EXPECT_EQ(bob.mouseSensitivity, 5);
    EXPECT_EQ(bob.soundVolume, 10);
    EXPECT_EQ(bob.musicVolume, 10);
    EXPECT_EQ(g_CurrentProfile, -1);
    EXPECT_EQ(CurrentProfile(), nullptr);
}

// Two entries are named "Pilot", and the search returns the first, index 0.
TEST_F(ProfilesTest, FindIsExactAndCaseSensitive) {
    AddProfile("Pilot");
    AddProfile("pilot");
    AddProfile("Pilot");
    // The explicit length 4 keeps the bytes after the 0; without it the string would end there and
    // be just "Pi".
    AddProfile(std::string("Pi\0t", 4));
    EXPECT_EQ(FindProfileByName("Pilot"), 0);
    EXPECT_EQ(FindProfileByName("pilot"), 1);
    EXPECT_EQ(FindProfileByName("PILOT"), -1);
    EXPECT_EQ(FindProfileByName("Pilo"), -1);
    EXPECT_EQ(FindProfileByName("Pi"), -1) << "a name with a 0 byte is not cut there";
    EXPECT_EQ(FindProfileByName(std::string("Pi\0t", 4)), 3);
}

TEST_F(ProfilesTest, DeleteRemovesOnlyTheSelectedProfile) {
    AddProfile("A");
    AddProfile("B");
    AddProfile("C");
    DeleteCurrentProfile();
    EXPECT_EQ(g_Profiles.size(), 3u) << "nothing selected: nothing removed";
    g_CurrentProfile = 7;
    DeleteCurrentProfile();
    EXPECT_EQ(g_Profiles.size(), 3u) << "a selection past the end removes nothing";
    EXPECT_EQ(g_CurrentProfile, 7);

    g_CurrentProfile = 1;
    ASSERT_EQ(CurrentProfile(), &g_Profiles[1]);
    DeleteCurrentProfile();
    ASSERT_EQ(g_Profiles.size(), 2u);
    EXPECT_EQ(g_Profiles[0].name, "A");
    EXPECT_EQ(g_Profiles[1].name, "C");
    // The selection is cleared, because index 1 now belongs to "C" and a second delete would
    // remove it.
    EXPECT_EQ(g_CurrentProfile, -1);
}

TEST_F(ProfilesTest, ScramblingChangesEveryByteAndTwiceRestoresTheName) {
    const std::string name("Sky\0\xA7\x3C\xFF vorn", 12);
    AddProfile(name);
    ScrambleProfileName(0);
    ASSERT_EQ(g_Profiles[0].name.size(), name.size());
    // Comparing by index up to the full size also covers the bytes after the embedded 0, which
    // must not end the scrambling early.
    for (std::size_t i = 0; i < name.size(); ++i) EXPECT_NE(g_Profiles[0].name[i], name[i]) << i;
    // XOR of the stored and the original byte gives the key used at that position.
    EXPECT_NE(g_Profiles[0].name[0] ^ name[0], g_Profiles[0].name[1] ^ name[1]) << "even and odd keys differ";
    ScrambleProfileName(0);
    EXPECT_EQ(g_Profiles[0].name, name);
    ScrambleProfileName(1);  // no such profile
    ScrambleProfileName(-1);
    EXPECT_EQ(g_Profiles[0].name, name);
}

}  // namespace
