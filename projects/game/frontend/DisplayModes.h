// The lines of the options dialog's lists and what each line stands for: the adapters, and the
// usable display modes of one adapter in list order (the 16-bit formats X1R5G5B5 then R5G6B5 as
// "W x H x 16", then X8R8G8B8 and A2R10G10B10 as "W x H x 32"; nothing below 640 x 480; each text
// once, with the first refresh rate and format met).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/d3d9/Direct3D9.h"
#include "projects/game/frontend/SettingsFile.h"

// The most modes a list holds; an adapter offering more distinct ones lists the first of them.
inline constexpr std::size_t MaxListedDisplayModes = 100;

struct DisplayModeList {
    std::vector<std::string> lines;     // the Resolution lines
    std::vector<D3DDISPLAYMODE> modes;  // modes[i] is what lines[i] stands for
};

// The Device lines: one per adapter, in ordinal order, its description. None without `direct3d`.
std::vector<std::string> ListAdapters(IDirect3D9* direct3d);
// The Resolution lines of `adapter`; empty without `direct3d` or for an adapter it does not have.
DisplayModeList ListDisplayModes(IDirect3D9* direct3d, UINT adapter);

// "W x H x D".
std::string DisplayModeText(int width, int height, int depth);
// 16 for formats 23 and 24, 32 for 22 and 35, 0 for any other.
int DepthOfFormat(int format);

// The line a first start selects: "800 x 600 x 16", else "800 x 600 x 32", else line 0; -1 when
// the list is empty.
int DefaultModeLine(const DisplayModeList& list);
// The line of the stored width, height and the depth of the stored format; -1 when not listed.
int StoredModeLine(const DisplayModeList& list, const DisplaySettings& stored);

// The Particles lines. Line i stores the engine's quality byte i, whose factor grows with i, so
// the labels run from the fewest particles to the most.
inline constexpr const char* ParticleQualityLines[] = {"Low Quality", "Medium Quality", "High Quality"};
inline constexpr int DefaultParticleQualityLine = 2;  // the engine's default, factor 1.0

// What the options dialog's lines select when it is saved. Index -1 (or one past a list) means
// that list has no selection.
struct OptionsSelection {
    int deviceLine = -1;
    int modeLine = -1;
    int particleLine = -1;
    bool fullscreen = true;
};

// The settings to write: the listed values that are selected, the defaults for the rest (adapter
// 0; the default line of `modes`, or 800 x 600 X8R8G8B8 when there is none; quality 2). Never
// reads outside `modes`.
DisplaySettings SettingsFromSelection(const OptionsSelection& selection, int deviceCount, const DisplayModeList& modes);
