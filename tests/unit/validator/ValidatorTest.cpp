// The model rules the build enforces, on small models written by the baker's writer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "tools/baker/Recipe.h"

#include "tools/baker/ModelData.h"
#include "tools/validator/ModelRules.h"

namespace {

// Each model test here starts from one small model that passes, serialises it to bytes and reads
// the list of problem texts the validator returns for them. A test changes one field or
// expectation and looks for a fragment of the matching text, so the base model has to stay free of
// problems or the cases stop proving anything. The remaining tests parse the text form of the
// expectations and write images through a bakery, which collects its failures in a list instead of
// throwing.
baker::ModelData GoodModel() {
    baker::ModelData m;
    for (int f = 0; f < 2; ++f) {
        baker::ModelFrameData frame;
        frame.vertices = {{{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}}};
        frame.tags = {{{0, 0, 5}, {}}, {{1, 0, 0}, baker::YawQuat(1.0f)}};
        m.frames.push_back(frame);
    }
    m.indices = {0, 1, 2};
    m.texCoords = {{0, 0}, {1, 0}, {0, 1}};
    // The 100 given for DEATH is the mark the emitter cases measure against: a windowEnd of 50
    // lies well below it and passes.
    m.animations = {{"IDLE", 0, 10, {{0, 0.5f}}, {}}, {"DEATH", 100, 0, {{1, -1.0f}}, {}}};
    baker::EmitterData e;
    e.rate = 10;
    e.windowEnd = 50;
    // Base plus range comes to exactly 1.0 in each channel and is accepted, so this sits on the
    // upper edge of the colour rule.
    e.colour0Base = {0.5f, 0.5f, 0.5f, 0.5f};
    e.colour0Range = {0.5f, 0.5f, 0.5f, 0.5f};
    m.emitters = {e};
    return m;
}

// Goes through the serialised form, so a test covers the writer's output as well as the rule. The
// default expectation asks for nothing beyond the built-in rules.
std::vector<std::string> Check(const baker::ModelData& m, const validator::ModelExpectation& x = {}) {
    const auto bytes = baker::WriteAvr2(m);
    return validator::ValidateModel(bytes.data(), bytes.size(), x);
}

TEST(ModelValidator, AGoodModelPasses) { EXPECT_TRUE(Check(GoodModel()).empty()); }

TEST(ModelValidator, EachBrokenRuleIsReported) {
    struct Case {
        const char* expect;
        // Takes both the model and the expectation, so a case can break either side of the
        // comparison.
        void (*spoil)(baker::ModelData&, validator::ModelExpectation&);
    };
    const Case cases[] = {
        {"no \"IDLE\"",
         [](baker::ModelData& m, validator::ModelExpectation&) {
             m.animations[0].name = "IDLF";
         }},
        {"no \"IDLE\"",
         [](baker::ModelData& m, validator::ModelExpectation&) {
             // An animation that is present by name but has no keyframes is reported with the same
             // text as a missing one.
             m.animations[0].keyframes.clear();
         }},
        {"no \"UP\"",
         [](baker::ModelData&, validator::ModelExpectation& x) {
             x.animations = {"UP"};
         }},
        {"needs 3",
         [](baker::ModelData&, validator::ModelExpectation& x) {
             // The frames of the good model carry two tags each, one short of this.
             x.minTags = 3;
         }},
        {"emitters, needs 2",
         [](baker::ModelData&, validator::ModelExpectation& x) {
             x.minEmitters = 2;
         }},
        {"quaternion of length",
         [](baker::ModelData& m, validator::ModelExpectation&) {
             // The length is the root of 0.25 + 0.25, about 0.71 instead of 1. It sits in the
             // second tag of the second frame, so a check of the first frame alone would miss it.
             m.frames[1].tags[1].rotation = {0, 0.5f, 0, 0.5f};
         }},
        {"colour",
         [](baker::ModelData& m, validator::ModelExpectation&) {
             // 0.5 + 0.6 gives 1.1, past the upper edge, although neither value is out of range by
             // itself.
             m.emitters[0].colour0Range.g = 0.6f;
         }},
        {"colour",
         [](baker::ModelData& m, validator::ModelExpectation&) {
             m.emitters[0].colour1Base.a = -0.1f;
         }},
        {"does not close before DEATH",
         [](baker::ModelData& m, validator::ModelExpectation&) {
             // A windowEnd of 0 counts as a window that stays open, not as one that closes at
             // once.
             m.emitters[0].windowEnd = 0;
         }},
        {"does not close before DEATH",
         [](baker::ModelData& m, validator::ModelExpectation&) {
             // 99.8 is below 100 and is still reported, so the window has to close with some
             // margin before DEATH.
             m.emitters[0].windowEnd = 99.8f;
         }},
        {"outline-only model has triangles",
         [](baker::ModelData&, validator::ModelExpectation& x) {
             x.outlineOnly = true;
         }},
        {"refuses",
         [](baker::ModelData& m, validator::ModelExpectation&) {
             m.emitters[0].textureRow = 4;
         }},
    };
    for (const Case& c : cases) {
        // A fresh model and expectation for each case keep one spoiled field from leaking into the
        // next.
        baker::ModelData m = GoodModel();
        validator::ModelExpectation x;
        c.spoil(m, x);
        const auto problems = Check(m, x);
        bool found = false;
        // One matching problem is enough; a spoiled model may raise others beside it.
        for (const auto& p : problems) found = found || p.find(c.expect) != std::string::npos;
        EXPECT_TRUE(found) << "expected a problem containing \"" << c.expect << "\"";
    }
}

TEST(ModelValidator, SpawnDisabledOrRatelessEmittersMayStayOpen) {
    baker::ModelData m = GoodModel();
    m.emitters[0].windowEnd = 0;
    m.emitters[0].spawnDisabled = 1;
    EXPECT_TRUE(Check(m).empty());
    // Spawning is enabled again so that the zero rate alone has to excuse the open window.
    m.emitters[0].spawnDisabled = 0;
    m.emitters[0].rate = 0;
    m.emitters[0].burst = 20;  // a burst alone ends by itself
    EXPECT_TRUE(Check(m).empty());
}

TEST(ModelValidator, RulesFileLines) {
    std::vector<validator::RuleLine> rules;
    std::string error;
    ASSERT_TRUE(
        validator::ParseRules("# comment\n\nbird.avr2 tags=8 emitters=1 animations=IDLE,DEATH\n"
                              "col.avr2 outline-only # trailing\n",
                              &rules, &error));
    // The comment line and the blank line yield no rule, and the trailing comment is cut from the
    // second one.
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0].file, "bird.avr2");
    EXPECT_EQ(rules[0].expectation.minTags, 8u);
    EXPECT_EQ(rules[0].expectation.minEmitters, 1u);
    EXPECT_EQ(rules[0].expectation.animations, (std::vector<std::string>{"IDLE", "DEATH"}));
    EXPECT_TRUE(rules[1].expectation.outlineOnly);

    rules.clear();
    EXPECT_FALSE(validator::ParseRules("x.avr2 tags=many\n", &rules, &error));
    // Lines are counted from 1 in the error text.
    EXPECT_NE(error.find("line 1"), std::string::npos);
    EXPECT_FALSE(validator::ParseRules("x.avr2 colour=red\n", &rules, &error));
}

}  // namespace

namespace {

TEST(Bakery, TexturesMustBePowersOfTwoAndNamesAreMadeOnce) {
    // The process id keeps test runs at the same time out of each other's folder.
    const std::string folder = ::testing::TempDir() + "/bakery_" + std::to_string(::getpid());
    baker::Bakery bake(folder);
    bake.currentRecipe = "Test";
    // The backslash in the name becomes a folder level on disk, as the path checked below shows.
    bake.WriteImage("graphics\\part_00.jpg", baker::Image(64, 32), baker::Bakery::ImageFormat::Jpeg);
    EXPECT_FALSE(bake.Failed());
    EXPECT_TRUE(std::filesystem::exists(folder + "/graphics/part_00.jpg"));
    // 768 is not a power of two; the last argument lifts that rule for this image.
    bake.WriteImage("menu.jpg", baker::Image(1024, 768), baker::Bakery::ImageFormat::Jpeg, true);
    EXPECT_FALSE(bake.Failed());
    bake.WriteImage("odd.png", baker::Image(100, 64), baker::Bakery::ImageFormat::Png);
    ASSERT_EQ(bake.Failures().size(), 1u);
    EXPECT_NE(bake.Failures()[0].find("not a power of two"), std::string::npos);
    // 64 by 64 is a valid size, so this failure can come only from the name already having been
    // written. Failures add up, hence the count of 2.
    bake.WriteImage("graphics\\part_00.jpg", baker::Image(64, 64), baker::Bakery::ImageFormat::Jpeg);
    ASSERT_EQ(bake.Failures().size(), 2u);
    EXPECT_NE(bake.Failures()[1].find("two recipes"), std::string::npos);
    std::filesystem::remove_all(folder);
}

}  // namespace
