/*
 * Builds the lists the options dialog shows and turns the selected lines back into settings.
 * ListAdapters and ListDisplayModes query Direct3D; the other functions work on the finished lists
 * without touching the device. A mode is identified by its text, so DisplayModeText has to format
 * it the same way for listing and for searching. In a DisplayModeList, lines and modes grow
 * together, which lets a line number index either of them.
 */
#include "projects/game/frontend/DisplayModes.h"

#include <algorithm>
#include <cstdio>

namespace {

struct ListedFormat {
    D3DFORMAT format;
    int depth;
};

// The order matters: ListDisplayModes walks this table, and of two formats with the same depth the
// earlier one supplies the mode behind a shared text.
constexpr ListedFormat ListedFormats[] = {
    {D3DFMT_X1R5G5B5, 16}, {D3DFMT_R5G6B5, 16}, {D3DFMT_X8R8G8B8, 32}, {D3DFMT_A2R10G10B10, 32}};

int LineOf(const DisplayModeList& list, const std::string& text) {
    const auto found = std::find(list.lines.begin(), list.lines.end(), text);
    return found == list.lines.end() ? -1 : static_cast<int>(found - list.lines.begin());
}

}  // namespace

std::vector<std::string> ListAdapters(IDirect3D9* direct3d) {
    std::vector<std::string> lines;
    if (direct3d == nullptr) return lines;
    const UINT count = direct3d->GetAdapterCount();
    for (UINT adapter = 0; adapter < count; ++adapter) {
        D3DADAPTER_IDENTIFIER9 identifier{};
        if (FAILED(direct3d->GetAdapterIdentifier(adapter, 0, &identifier))) {
            // An adapter that fails still gets a line, because SettingsFromSelection stores the
            // line number as the adapter ordinal.
            lines.push_back("Display adapter " + std::to_string(adapter));
            continue;
        }
        identifier.Description[sizeof(identifier.Description) - 1] = '\0';
        lines.emplace_back(identifier.Description);
    }
    return lines;
}

DisplayModeList ListDisplayModes(IDirect3D9* direct3d, UINT adapter) {
    DisplayModeList list;
    if (direct3d == nullptr || adapter >= direct3d->GetAdapterCount()) return list;
    for (const ListedFormat& listed : ListedFormats) {
        const UINT count = direct3d->GetAdapterModeCount(adapter, listed.format);
        for (UINT i = 0; i < count && list.modes.size() < MaxListedDisplayModes; ++i) {
            D3DDISPLAYMODE mode{};
            if (FAILED(direct3d->EnumAdapterModes(adapter, listed.format, i, &mode))) continue;
            if (mode.Width < 640 || mode.Height < 480) continue;
            std::string text =
                DisplayModeText(static_cast<int>(mode.Width), static_cast<int>(mode.Height), listed.depth);
            // The text holds neither refresh rate nor format, so 800 x 600 at 60 Hz and at 75 Hz
            // make one line. Skipping before both push_backs keeps lines and modes the same
            // length.
            if (LineOf(list, text) >= 0) continue;
            list.lines.push_back(std::move(text));
            list.modes.push_back(mode);
        }
    }
    return list;
}

std::string DisplayModeText(int width, int height, int depth) {
    char text[48];
    // Three ints of at most 11 characters and 6 characters of separators make 39, so the text fits
    // the buffer.
    std::snprintf(text, sizeof(text), "%d x %d x %d", width, height, depth);
    return text;
}

int DepthOfFormat(int format) {
    for (const ListedFormat& listed : ListedFormats) {
        if (static_cast<int>(listed.format) == format) return listed.depth;
    }
    return 0;
}

int DefaultModeLine(const DisplayModeList& list) {
    if (list.lines.empty()) return -1;
    for (const int depth : {16, 32}) {
        const int line = LineOf(list, DisplayModeText(800, 600, depth));
        if (line >= 0) return line;
    }
    return 0;
}

int StoredModeLine(const DisplayModeList& list, const DisplaySettings& stored) {
    const int depth = DepthOfFormat(stored.format);
    if (depth == 0) return -1;
    // Texts are compared, not formats: a stored R5G6B5 mode can find a line whose mode is
    // X1R5G5B5, since both have depth 16.
    return LineOf(list, DisplayModeText(stored.width, stored.height, depth));
}

DisplaySettings SettingsFromSelection(const OptionsSelection& selection, int deviceCount,
                                      const DisplayModeList& modes) {
    DisplaySettings settings;
    settings.adapter = selection.deviceLine >= 0 && selection.deviceLine < deviceCount ? selection.deviceLine : 0;
    int modeLine = selection.modeLine;
    // With 5 modes, selection 7 or -1 falls back to the default line. DefaultModeLine gives -1
    // only for an empty list, so a result of 0 or more is a usable index into modes.
    if (modeLine < 0 || static_cast<std::size_t>(modeLine) >= modes.modes.size()) modeLine = DefaultModeLine(modes);
    if (modeLine >= 0) {
        const D3DDISPLAYMODE& mode = modes.modes[static_cast<std::size_t>(modeLine)];
        settings.width = static_cast<std::int32_t>(mode.Width);
        settings.height = static_cast<std::int32_t>(mode.Height);
        settings.format = static_cast<std::int32_t>(mode.Format);
    } else {
        settings.width = 800;
        settings.height = 600;
        settings.format = D3DFMT_X8R8G8B8;
    }
    settings.particleQuality = static_cast<std::uint8_t>(selection.particleLine >= 0 && selection.particleLine <= 2
                                                             ? selection.particleLine
                                                             : DefaultParticleQualityLine);
    settings.fullscreen = selection.fullscreen ? 1 : 0;
    return settings;
}
