/*
 * Feeds recipe text straight to ParseFontRecipe, with no font or device involved, and checks both
 * outcomes. One test parses a two-page recipe and compares the resulting descriptors field by
 * field, including the defaults of an empty page. The other runs a table of malformed recipes and
 * checks which line each error message names.
 */
#include <gtest/gtest.h>

#include "tools/fontgen/FontDescriptorFile.h"

namespace {

TEST(FontRecipe, ReadsPagesAndTheirCharacters) {
    // The second page ends its lines with CR LF, so the parser must accept both line endings in
    // one text.
    const char* text =
        "# two pages\n"
        "texture 128 64\n"
        "page\n"
        "  face DejaVu Serif\n"
        "  height -24\n"
        "  weight 700\n"
        "  italic 1\n"
        "  effect 2\n"
        "  strength 99\n"
        "  padding 1 2 3 4\n"
        "  spacing 5\n"
        "  range 48 50\n"
        "  chars %/ x\n"
        "end\n"
        "page\r\n"
        "end\r\n";
    FontRecipe recipe;
    std::string error;
    ASSERT_TRUE(ParseFontRecipe(text, &recipe, &error)) << error;
    EXPECT_EQ(recipe.textureWidth, 128);
    EXPECT_EQ(recipe.textureHeight, 64);
    // Has to stop the test on a mismatch, because pages[0] and pages[1] are indexed below.
    ASSERT_EQ(recipe.pages.size(), 2u);
    const FontPageDescriptor& p = recipe.pages[0];
    EXPECT_STREQ(p.font.lfFaceName, "DejaVu Serif");
    EXPECT_EQ(p.font.lfHeight, -24);
    EXPECT_EQ(p.font.lfWeight, 700);
    EXPECT_EQ(p.font.lfItalic, 1);
    EXPECT_EQ(p.effect, 2);
    EXPECT_EQ(p.effectStrength, 99);
    EXPECT_EQ(p.padLeft, 1);
    EXPECT_EQ(p.padTop, 2);
    EXPECT_EQ(p.padRight, 3);
    EXPECT_EQ(p.padBottom, 4);
    EXPECT_EQ(p.spacing, 5);
    int included = 0;
    for (int c = 0; c < 256; ++c) included += p.include[c];
    EXPECT_EQ(included, 3 + 4);  // '0'-'2', then '%', '/', ' ', 'x'
    EXPECT_EQ(p.include[static_cast<unsigned char>('1')], 1);
    EXPECT_EQ(p.include[static_cast<unsigned char>(' ')], 1);
    // Both ends of a range are included: 48 to 50 gives '0' to '2', and '3' (51) is the first one
    // out.
    EXPECT_EQ(p.include[static_cast<unsigned char>('3')], 0);
    // A page without keys gets the defaults.
    EXPECT_STREQ(recipe.pages[1].font.lfFaceName, "DejaVu Sans");
    EXPECT_EQ(recipe.pages[1].font.lfHeight, -16);
}

TEST(FontRecipe, RejectsBrokenRecipesWithTheLine) {
    struct Case {
        const char* text;
        const char* line;
    } cases[] = {
        {"", "line 0"},
        {"page\nheight -10\n", "line 2"},
        {"page\nend\ntexture 64 64\n", "line 3"},
        {"face Foo\n", "line 1"},
        {"page\n  colour red\nend\n", "line 2"},
        {"page\n  height 0\nend\n", "line 2"},
        {"page\n  range 10 300\nend\n", "line 2"},
        {"page\n  padding 1 2 3\nend\n", "line 2"},
        {"page\n  effect 1 2\nend\n", "line 2"},
        {"texture 0 64\n", "line 1"},
        {"end\n", "line 1"},
        {"page\npage\n", "line 2"},
    };
    for (const Case& k : cases) {
        FontRecipe recipe;
        std::string error;
        EXPECT_FALSE(ParseFontRecipe(k.text, &recipe, &error)) << k.text;
        // rfind with position 0 matches only at the start, so the message must begin with the line
        // number.
        EXPECT_EQ(error.rfind(k.line, 0), 0u) << k.text << " -> " << error;
    }
}

}  // namespace
