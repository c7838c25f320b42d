/*
 * Checks how an adapter's display modes become the text lines of a list, which line is chosen by
 * default or for stored settings, and what a selection is saved as. The listing tests ask a
 * recording Direct3D object for its modes; the later ones build their lists from text with ListOf
 * and need no Direct3D. Throughout, lines and modes share one index, and -1 stands for no line.
 */
#include "projects/game/frontend/DisplayModes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

D3DDISPLAYMODE Mode(UINT w, UINT h, UINT refresh, D3DFORMAT f) { return {w, h, refresh, f}; }

// A recording Direct3D object offering exactly these modes on `adapters` adapters.
IDirect3D9* Offering(const std::vector<D3DDISPLAYMODE>& modes, UINT adapters = 1) {
    // The defaults are filled in first so that the modes and the adapter count given here override
    // them.
    D3D9TestConfig config;
    D3D9DefaultTestConfig(&config);
    config.modes = modes;
    config.adapterCount = adapters;
    return Direct3DCreate9Recording(config);
}

// Releases the Direct3D object when the test's scope ends, also when a failed ASSERT returns
// early. It must not be copied, as each copy would release the same reference.
struct Direct3DHolder {
    IDirect3D9* d3d;
    ~Direct3DHolder() {
        if (d3d) d3d->Release();
    }
};

TEST(DisplayModes, ListOrderDepthsAndDuplicates) {
    Direct3DHolder d3d{Offering({
        Mode(1024, 768, 60, D3DFMT_X8R8G8B8), Mode(800, 600, 60, D3DFMT_R5G6B5),
        Mode(800, 600, 75, D3DFMT_R5G6B5),  // the same text again: the first refresh rate stays
        Mode(800, 600, 85, D3DFMT_X1R5G5B5), Mode(1024, 768, 60, D3DFMT_A2R10G10B10),
        Mode(640, 480, 60, D3DFMT_A2R10G10B10), Mode(639, 480, 60, D3DFMT_X8R8G8B8),  // too narrow
        Mode(1280, 479, 60, D3DFMT_X8R8G8B8),                                         // too low
        Mode(320, 200, 60, D3DFMT_R5G6B5), Mode(1600, 1200, 60, D3DFMT_A8R8G8B8),     // not a listed format
    })};
    const DisplayModeList list = ListDisplayModes(d3d.d3d, 0);
    // Lines are grouped by pixel format, not kept in the order offered: 1024 x 768 is offered
    // first but listed second. Its A2R10G10B10 twin gives the same text and is dropped, so three
    // of the ten modes remain.
    EXPECT_EQ(list.lines, (Lines{"800 x 600 x 16", "1024 x 768 x 32", "640 x 480 x 32"}));
    ASSERT_EQ(list.modes.size(), list.lines.size());
    // X1R5G5B5 is looked at first, so the 16-bit line stands for its mode.
    EXPECT_EQ(list.modes[0].Format, D3DFMT_X1R5G5B5);
    // Only the X1R5G5B5 mode has 85 Hz; the R5G6B5 modes of the same size have 60 and 75.
    EXPECT_EQ(list.modes[0].RefreshRate, 85u);
    EXPECT_EQ(list.modes[1].Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(list.modes[2].Format, D3DFMT_A2R10G10B10);
    EXPECT_EQ(list.modes[2].Width, 640u);
}

TEST(DisplayModes, AHundredFiftyModesListTheFirstHundredInStep) {
    std::vector<D3DDISPLAYMODE> modes;
    // Each size is different and none is below 640 x 480, so only the limit on the list's length
    // can drop modes. The last one offered is 1832 x 1076.
    for (UINT i = 0; i < 150; ++i) modes.push_back(Mode(640 + 8 * i, 480 + 4 * i, 60, D3DFMT_X8R8G8B8));
    Direct3DHolder d3d{Offering(modes)};
    const DisplayModeList list = ListDisplayModes(d3d.d3d, 0);
    ASSERT_EQ(list.lines.size(), MaxListedDisplayModes);
    ASSERT_EQ(list.modes.size(), MaxListedDisplayModes);
    for (std::size_t i = 0; i < list.lines.size(); ++i) {
        // Rebuilding the text from the mode at the same index shows that both vectors were cut off
        // together.
        EXPECT_EQ(list.lines[i],
                  DisplayModeText(static_cast<int>(list.modes[i].Width), static_cast<int>(list.modes[i].Height), 32));
        EXPECT_EQ(list.modes[i].Width, modes[i].Width);
    }
}

TEST(DisplayModes, NoDirect3DOrNoSuchAdapterListsNothing) {
    EXPECT_TRUE(ListAdapters(nullptr).empty());
    EXPECT_TRUE(ListDisplayModes(nullptr, 0).lines.empty());
    Direct3DHolder d3d{Offering({Mode(800, 600, 60, D3DFMT_X8R8G8B8)}, 2)};
    EXPECT_EQ(ListAdapters(d3d.d3d).size(), 2u);
    EXPECT_EQ(ListDisplayModes(d3d.d3d, 1).lines, (Lines{"800 x 600 x 32"}));
    // With two adapters the valid indices are 0 and 1, so 2 is the first one past the end.
    EXPECT_TRUE(ListDisplayModes(d3d.d3d, 2).lines.empty());
}

// Builds a list straight from its texts, keeping their order and any duplicates. A depth of 16
// becomes R5G6B5 and any other X8R8G8B8; the refresh rate is always 60.
DisplayModeList ListOf(const Lines& lines) {
    DisplayModeList list;
    for (const std::string& line : lines) {
        int w = 0, h = 0, d = 0;
        std::sscanf(line.c_str(), "%d x %d x %d", &w, &h, &d);
        list.lines.push_back(line);
        list.modes.push_back(
            Mode(static_cast<UINT>(w), static_cast<UINT>(h), 60, d == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8));
    }
    return list;
}

TEST(DisplayModes, DefaultLineChain) {
    struct Case {
        Lines lines;
        int expected;
    };
    // The order of preference is 800 x 600 x 16, then 800 x 600 x 32, then the first line, and -1
    // for an empty list. In the first case the 16-bit line at index 2 wins over the 32-bit one at
    // index 1.
    const Case cases[] = {
        {{"1024 x 768 x 32", "800 x 600 x 32", "800 x 600 x 16"}, 2},
        {{"1024 x 768 x 32", "800 x 600 x 32"}, 1},
        {{"1024 x 768 x 32", "1280 x 1024 x 32"}, 0},
        {{}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(DefaultModeLine(ListOf(c.lines)), c.expected) << c.lines.size();
}

TEST(DisplayModes, StoredLineByDepthOfTheStoredFormat) {
    const DisplayModeList list = ListOf({"800 x 600 x 16", "1024 x 768 x 16", "1024 x 768 x 32"});
    struct Case {
        int width, height, format, expected;
    };
    for (const Case& c : {Case{1024, 768, D3DFMT_X8R8G8B8, 2}, Case{1024, 768, D3DFMT_A2R10G10B10, 2},
                          Case{1024, 768, D3DFMT_X1R5G5B5, 1}, Case{1024, 768, D3DFMT_R5G6B5, 1},
                          Case{800, 600, D3DFMT_X8R8G8B8, -1}, Case{1024, 768, D3DFMT_A8R8G8B8, -1}}) {
        DisplaySettings stored;
        stored.width = c.width;
        stored.height = c.height;
        stored.format = c.format;
        EXPECT_EQ(StoredModeLine(list, stored), c.expected) << c.width << " " << c.format;
    }
}

TEST(DisplayModes, SaveWritesListedOrDefaultValuesNeverOutsideTheTable) {
    const DisplayModeList list = ListOf({"1024 x 768 x 32", "800 x 600 x 16"});
    struct Case {
        const char* what;
        OptionsSelection selection;
        int devices;
        const DisplayModeList* modes;
        DisplaySettings expected;
    };
    const DisplayModeList empty;
    // A selection holds the Device, Resolution and Particles lines and a flag. Each bad index
    // falls back by itself and leaves the other choices alone: the device to 0, the resolution to
    // the default line (here index 1, 800 x 600 x 16), the particles to 2. Index 2 in a list of
    // two lines is already past the end. With no modes there is no default line either, so a fixed
    // 800 x 600 in X8R8G8B8 is written.
    const Case cases[] = {
        {"all selected", {1, 0, 1, false}, 2, &list, {1, 1024, 768, D3DFMT_X8R8G8B8, 1, 0}},
        {"no Resolution line: the default line", {0, -1, 0, true}, 1, &list, {0, 800, 600, D3DFMT_R5G6B5, 0, 1}},
        {"a line past the table", {0, 2, 2, true}, 1, &list, {0, 800, 600, D3DFMT_R5G6B5, 2, 1}},
        {"no Device line", {-1, 0, 2, true}, 1, &list, {0, 1024, 768, D3DFMT_X8R8G8B8, 2, 1}},
        {"a Device line past the adapters", {3, 0, 2, true}, 2, &list, {0, 1024, 768, D3DFMT_X8R8G8B8, 2, 1}},
        {"no Particles line: the engine's default", {0, 0, -1, true}, 1, &list, {0, 1024, 768, 22, 2, 1}},
        {"no modes at all", {-1, -1, -1, true}, 0, &empty, {0, 800, 600, D3DFMT_X8R8G8B8, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DisplaySettings written = SettingsFromSelection(c.selection, c.devices, *c.modes);
        EXPECT_EQ(written, c.expected);
        EXPECT_TRUE(SettingsAreValid(written)) << "the next start would set what Save wrote aside";
    }
}

TEST(DisplayModes, ParticleLinesAreLabelledByTheQualityTheyStore) {
    // Line i stores byte i; the engine's factor for byte 2 is the largest (1.0).
    EXPECT_STREQ(ParticleQualityLines[0], "Low Quality");
    EXPECT_STREQ(ParticleQualityLines[2], "High Quality");
    // The same value is saved when no Particles line is selected.
    EXPECT_EQ(DefaultParticleQualityLine, 2);
}

}  // namespace
