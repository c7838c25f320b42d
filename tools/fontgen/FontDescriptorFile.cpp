// Parser of the font generator's recipe.
#include "tools/fontgen/FontDescriptorFile.h"

#include <cstring>
#include <sstream>

namespace {

std::string Trim(const std::string& s) {
    const std::size_t a = s.find_first_not_of(" \t\r");
    // Blank input has no first character to keep, and substr from npos would throw.
    if (a == std::string::npos) return {};
    const std::size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Reads exactly n integers from the rest of a line.
bool Integers(std::istringstream& in, int n, long* out) {
    // A missing, malformed or overflowing number fails here. Anything left over fails below: "16
    // px" leaves "px" and "16.5" leaves ".5", so both are refused.
    for (int i = 0; i < n; ++i) {
        if (!(in >> out[i])) return false;
    }
    std::string extra;
    return !(in >> extra);
}

// Defaults for whatever a page does not mention. The braces zero the rest, so no character is
// included yet, and they leave the terminator that strncpy does not write for a name that fills
// its limit.
FontPageDescriptor NewPage() {
    FontPageDescriptor d{};
    d.font.lfHeight = -16;
    d.font.lfWeight = FW_NORMAL;
    d.font.lfCharSet = ANSI_CHARSET;
    d.font.lfQuality = ANTIALIASED_QUALITY;
    std::strncpy(d.font.lfFaceName, "DejaVu Sans", LF_FACESIZE - 1);
    return d;
}

}  // namespace

// Reads one key per line, with inPage telling whether a page is open. Keys change a working page
// that joins the recipe only at its end line. The first mistake stops the parse, with the pages
// finished so far left in the recipe. The error pointer must not be null.
bool ParseFontRecipe(const std::string& text, FontRecipe* recipe, std::string* error) {
    *recipe = FontRecipe{};
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    bool inPage = false;
    FontPageDescriptor page{};
    auto fail = [&](const std::string& what) {
        *error = "line " + std::to_string(number) + ": " + what;
        return false;
    };
    while (std::getline(lines, raw)) {
        // Counted before any check, so messages number lines from 1, blank lines and comments
        // included.
        ++number;
        // The value of "chars" is cut from the raw line, so a carriage return left here would
        // count as one of its characters.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string line = Trim(raw);
        // Only a '#' that starts the line makes a comment; "chars #" still includes that
        // character.
        if (line.empty() || line[0] == '#') continue;
        const std::size_t space = line.find_first_of(" \t");
        const std::string key = line.substr(0, space);
        // The rest after exactly one separator: "chars" keeps its spaces.
        const std::string rest =
            space == std::string::npos ? std::string() : raw.substr(raw.find(key) + key.size() + 1);
        std::istringstream in(space == std::string::npos ? std::string() : line.substr(space + 1));
        long v[4] = {};
        if (key == "texture") {
            if (inPage || !recipe->pages.empty()) return fail("texture must come before the pages");
            if (!Integers(in, 2, v) || v[0] <= 0 || v[1] <= 0 || v[0] > 8192 || v[1] > 8192) {
                return fail("texture needs a width and a height from 1 to 8192");
            }
            recipe->textureWidth = static_cast<int>(v[0]);
            recipe->textureHeight = static_cast<int>(v[1]);
        } else if (key == "page") {
            if (inPage) return fail("page inside a page (missing end)");
            // Checked on opening, and only an end line adds a page, so the list never grows past
            // 255.
            if (recipe->pages.size() >= 255) return fail("more than 255 pages");
            inPage = true;
            page = NewPage();
        } else if (key == "end") {
            if (!inPage) return fail("end without page");
            inPage = false;
            recipe->pages.push_back(page);
        } else if (!inPage) {
            return fail("'" + key + "' outside a page");
        } else if (key == "face") {
            const std::string face = Trim(rest);
            // LF_FACESIZE is 32, so 31 characters leave room for the terminating zero.
            if (face.empty() || face.size() >= LF_FACESIZE) return fail("face needs a name of 1 to 31 characters");
            // Clears the default name first; a shorter new one would otherwise keep its tail.
            std::memset(page.font.lfFaceName, 0, sizeof(page.font.lfFaceName));
            std::memcpy(page.font.lfFaceName, face.data(), face.size());
        } else if (key == "height") {
            if (!Integers(in, 1, v) || v[0] == 0 || v[0] < -255 || v[0] > 255)
                return fail("height from -255 to 255, not 0");
            page.font.lfHeight = static_cast<LONG>(v[0]);
        } else if (key == "weight") {
            if (!Integers(in, 1, v) || v[0] < 0 || v[0] > 1000) return fail("weight from 0 to 1000");
            page.font.lfWeight = static_cast<LONG>(v[0]);
        } else if (key == "italic") {
            if (!Integers(in, 1, v) || v[0] < 0 || v[0] > 1) return fail("italic 0 or 1");
            page.font.lfItalic = static_cast<BYTE>(v[0]);
        } else if (key == "effect") {
            if (!Integers(in, 1, v) || v[0] < 0 || v[0] > 2) return fail("effect 0, 1 or 2");
            page.effect = static_cast<std::uint8_t>(v[0]);
        } else if (key == "strength") {
            // Checked as a long before narrowing, since 300 would wrap to 44 in a byte.
            if (!Integers(in, 1, v) || v[0] < 0 || v[0] > 255) return fail("strength from 0 to 255");
            page.effectStrength = static_cast<std::uint8_t>(v[0]);
        } else if (key == "padding") {
            if (!Integers(in, 4, v) || v[0] < 0 || v[1] < 0 || v[2] < 0 || v[3] < 0 || v[0] > 16 || v[1] > 16 ||
                v[2] > 16 || v[3] > 16) {
                return fail("padding needs four values from 0 to 16");
            }
            page.padLeft = static_cast<std::int32_t>(v[0]);
            page.padTop = static_cast<std::int32_t>(v[1]);
            page.padRight = static_cast<std::int32_t>(v[2]);
            page.padBottom = static_cast<std::int32_t>(v[3]);
        } else if (key == "spacing") {
            if (!Integers(in, 1, v) || v[0] < 0 || v[0] > 32) return fail("spacing from 0 to 32");
            page.spacing = static_cast<std::uint8_t>(v[0]);
        } else if (key == "range") {
            if (!Integers(in, 2, v) || v[0] < 0 || v[1] > 255 || v[0] > v[1]) return fail("range first last, 0 to 255");
            // Ranges and chars add up within a page, and repeats do no harm: "range 65 67" marks
            // 65, 66 and 67.
            for (long c = v[0]; c <= v[1]; ++c) page.include[c] = 1;
        } else if (key == "chars") {
            // One separator is skipped, so "chars  AB" with two spaces also includes the space. A
            // line with nothing but blanks after the key is refused, so a space alone needs "range
            // 32 32".
            if (rest.empty()) return fail("chars needs characters");
            // Unsigned, so bytes from 128 up index the upper half of the table and not below its
            // start. Each byte counts by itself: a two-byte UTF-8 character marks two entries.
            for (unsigned char c : rest) page.include[c] = 1;
        } else {
            return fail("unknown key '" + key + "'");
        }
    }
    // The file ran out before the open page reached the recipe; the message carries the number of
    // the last line read.
    if (inPage) return fail("page without end");
    if (recipe->pages.empty()) return fail("no pages");
    return true;
}
