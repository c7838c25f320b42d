// The font generator's recipe: a small text file of page descriptors.
//
//   # comment
//   texture 512 256             texture width and height (once, before the pages)
//   page                        starts a page; the lines up to "end" describe it
//     face DejaVu Sans          face name (the rest of the line)
//     height -20                LOGFONTA height: negative the em, positive the cell height
//     weight 700                100 .. 900 (400 normal, 700 bold)
//     italic 1                  0 or 1
//     effect 1                  0 none, 1 shadow, 2 wide shadow
//     strength 160              effect strength 0 .. 255
//     padding 1 1 1 1           left top right bottom
//     spacing 0                 extra advance after every glyph
//     range 32 126              character codes first .. last (inclusive)
//     chars %/()                the characters of the rest of the line
//   end
#pragma once

#include <string>
#include <vector>

#include "engine/font/BitmapFont.h"

struct FontRecipe {
    int textureWidth = 256;
    int textureHeight = 256;
    std::vector<FontPageDescriptor> pages;
};

// Parses the text of a recipe; on failure returns false with a message naming the line.
bool ParseFontRecipe(const std::string& text, FontRecipe* recipe, std::string* error);
