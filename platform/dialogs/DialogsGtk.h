// The GTK 3 side of the dialogs family. Private to platform/dialogs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialogs/Dialogs.h"

namespace dialogsgtk {

// False when no display can be opened.
bool Available();

// A file chooser; true with the chosen paths (one or, with multiSelect, several).
bool RunFileChooser(bool save, const OPENFILENAMEA& dialog, std::vector<std::string>* paths);

// A pop-up menu at screen (x, y); the chosen item's position, or -1 when dismissed.
int RunPopupMenu(const std::vector<std::string>& items, const std::vector<bool>& enabled, int x, int y);

// Puts width x height pixels (0x00RRGGBB, rows top down) on the clipboard as an image.
bool SetClipboardImage(int width, int height, const std::vector<std::uint32_t>& pixels);

}  // namespace dialogsgtk
