// The profile the program plays with until the front end exists: the first of "save.dat", or a new
// one when the file holds none; a damaged file is kept aside and never played over unseen.
#include "projects/game/frontend/GameStart.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "projects/game/frontend/Profiles.h"

namespace {

// The members are public because the case table's lambdas reach them through a GameStartProfile
// reference.
class GameStartProfile : public ::testing::Test {
public:
    std::filesystem::path dir;
    std::string path;

    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/gamestart-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        path = (dir / "save.dat").string();
        g_Profiles.clear();
        g_CurrentProfile = -1;
    }
    void TearDown() override {
        g_Profiles.clear();
        g_CurrentProfile = -1;
        // With an error code, remove_all reports a failure there instead of throwing out of the
        // teardown.
        std::error_code error;
        std::filesystem::remove_all(dir, error);
    }
    void WriteProfiles(const std::vector<ProfileRecord>& profiles) {
        const auto bytes = EncodeProfiles(profiles);
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement, before a test loads it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

ProfileRecord Earned(const std::string& name, std::int32_t score) {
    ProfileRecord r;
    r.name = name;
    r.score = score;
    r.gunLevel = 4;
    return r;
}

TEST_F(GameStartProfile, PlaysTheFirstSavedProfileOrANewOne) {
    struct Case {
        const char* what;
        std::function<void(GameStartProfile&)> prepare;
        ProfileLoadResult result;
        std::size_t profiles;
        std::string selectedName;
        std::int32_t selectedScore;
        bool keptAside;
    };
    // An empty list and a missing file both end with one new profile, but differ in the result:
    // Loaded against NoFile. With Ada and Bo saved, both stay in the list and index 0 selects Ada
    // with 1200.
    const Case cases[] = {
        {"no save file", [](GameStartProfile&) {}, ProfileLoadResult::NoFile, 1, FirstProfileName, 0, false},
        {"an empty list", [](GameStartProfile& t) { t.WriteProfiles({}); }, ProfileLoadResult::Loaded, 1,
         FirstProfileName, 0, false},
        {"two saved profiles",
         [](GameStartProfile& t) {
             t.WriteProfiles({Earned("Ada", 1200), Earned("Bo", 40)});
         },
         ProfileLoadResult::Loaded, 2, "Ada", 1200, false},
        {"a damaged file",
         [](GameStartProfile& t) { std::ofstream(t.path, std::ios::binary) << "not a save file at all"; },
         ProfileLoadResult::Damaged, 1, FirstProfileName, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new folder and empty globals, so a save file or a ".damaged" copy from
        // one case cannot reach the next. The framework's own SetUp and TearDown still pair up
        // around the loop.
        TearDown();
        SetUp();
        c.prepare(*this);
        EXPECT_EQ(SelectPlayProfile(path.c_str()), c.result);
        // These two checks stop the test on failure, because the lines below dereference the
        // current profile.
        ASSERT_EQ(g_Profiles.size(), c.profiles);
        ASSERT_NE(CurrentProfile(), nullptr);
        EXPECT_EQ(g_CurrentProfile, 0);
        EXPECT_EQ(CurrentProfile()->name, c.selectedName);
        EXPECT_EQ(CurrentProfile()->score, c.selectedScore);
        EXPECT_EQ(std::filesystem::exists(path + ".damaged"), c.keptAside);
    }
}

// The first call finds no file and makes a profile in memory, which is then changed and saved.
// Clearing the globals imitates a new start, so 777 and 9 can only come back from the file.
TEST_F(GameStartProfile, ProgressSavedFromTheSelectedProfileIsFoundByTheNextStart) {
    EXPECT_EQ(SelectPlayProfile(path.c_str()), ProfileLoadResult::NoFile);
    CurrentProfile()->score = 777;
    CurrentProfile()->rockets = 9;
    ASSERT_TRUE(SaveProfilesTo(path.c_str()));
    g_Profiles.clear();
    g_CurrentProfile = -1;
    EXPECT_EQ(SelectPlayProfile(path.c_str()), ProfileLoadResult::Loaded);
    ASSERT_EQ(g_Profiles.size(), 1u);
    EXPECT_EQ(CurrentProfile()->name, FirstProfileName);
    EXPECT_EQ(CurrentProfile()->score, 777);
    EXPECT_EQ(CurrentProfile()->rockets, 9);
}

}  // namespace
