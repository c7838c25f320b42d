// BitmapFont: life, the ".gly" reader and writer, and the prints.
#include "engine/font/BitmapFont.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/archive/ArchiveStream.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/VertexBuffers.h"
#include "platform/d3d9/Direct3D9.h"

namespace {

// Bytes of one page record without its glyphs: face name, missingAdvance, three u16, and the 256
// present flags.
constexpr std::size_t kPageFixedBytes = 32 + 4 + 3 * 2;

// A bounded little-endian reader over bytes in memory: nothing is read past the end.
class SpanReader {
public:
    SpanReader(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
    bool Read(void* out, std::size_t n) {
        // pos never exceeds size, so the subtraction cannot wrap, whereas pos + n could for a huge
        // n. A refused read leaves pos where it was.
        if (n > size - pos) return false;
        if (n) std::memcpy(out, data + pos, n);
        pos += n;
        return true;
    }
    template <class T>
    bool Get(T* v) {
        return Read(v, sizeof(T));  // the host is little-endian like the file
    }
    std::size_t Remaining() const { return size - pos; }
    const std::uint8_t* Here() const { return data + pos; }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
};

// Turns the length argument of the prints into a real count: 0 measures the string, a negative
// length or a null text gives 0.
std::int32_t TextLength(const char* text, std::int32_t length) {
    if (!text) return 0;
    if (length == 0) return static_cast<std::int32_t>(std::strlen(text));
    return length < 0 ? 0 : length;
}

}  // namespace

FontPage::FontPage() : faceName{}, missingAdvance(0.0f), lineHeight(0), averageWidth(0), maximumWidth(0) {}

FontPage::~FontPage() = default;

BitmapFont::BitmapFont() : device(GetDevice()) {}

BitmapFont::BitmapFont(IDirect3DDevice9* d) : device(d) {}

// Clear drops the font's texture reference; the device is not owned and stays untouched.
BitmapFont::~BitmapFont() { Clear(); }

// currentGlyphs may still point into the freed pages, so a print has to go through SelectPage
// before it reads that table.
void BitmapFont::FreePages() {
    pages.reset();
    pageCount = 0;
}

void BitmapFont::Clear() {
    FreePages();
    if (texture) {
        texture->Release();
        texture = nullptr;
    }
    textureWidth = 0;
    textureHeight = 0;
}

// Clears the font first and builds pages and texture in locals, which move into the members only
// after the last step that can fail. An early return therefore leaves an empty font, never a
// half-loaded one.
bool BitmapFont::LoadFromMemory(const void* data, std::size_t size) {
    Clear();
    if (!data) return false;
    SpanReader in(static_cast<const std::uint8_t*>(data), size);
    std::uint8_t count = 0;
    std::int32_t width = 0, height = 0;
    if (!in.Get(&count) || !in.Get(&width) || !in.Get(&height)) return false;
    if (width <= 0 || height <= 0) return false;
    // Everything the header promises must fit the bytes before anything is built: the smallest
    // page records (no glyphs present) and the texel block.
    const std::uint64_t texelBytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 2u;
    // One page with no glyphs takes 42 + 256 = 298 bytes, so a single page with a 256 x 256
    // texture needs at least 298 + 131072 = 131370 bytes after the header. The 64-bit sum cannot
    // overflow for positive 32-bit sizes and a one-byte count.
    const std::uint64_t minimum = static_cast<std::uint64_t>(count) * (kPageFixedBytes + 256) + texelBytes;
    if (minimum > in.Remaining()) return false;

    auto newPages = std::make_unique<FontPage[]>(count);
    bool ok = true;
    for (std::uint32_t p = 0; ok && p < count; ++p) {
        FontPage& page = newPages[p];
        // The && chain follows the field order of the file and stops at the first short read; ok
        // then ends both loops.
        ok = in.Read(page.faceName, sizeof(page.faceName)) && in.Get(&page.missingAdvance) &&
             in.Get(&page.lineHeight) && in.Get(&page.averageWidth) && in.Get(&page.maximumWidth);
        for (int c = 0; ok && c < 256; ++c) {
            std::uint8_t present = 0;
            ok = in.Get(&present);
            // Any nonzero flag means that a 24-byte glyph record follows; a zero flag leaves the
            // slot null, which the prints treat as a character without a glyph.
            if (ok && present) {
                page.glyphs[c] = std::make_unique<FontGlyph>();
                ok = in.Read(page.glyphs[c].get(), sizeof(FontGlyph));
            }
        }
        // The name is cut to 31 characters at most, so it is terminated even if the file fills all
        // 32 bytes.
        page.faceName[sizeof(page.faceName) - 1] = 0;
    }
    // Checked again because each present glyph took 24 bytes that the minimum above did not count.
    // Bytes left over after the texels are accepted.
    if (!ok || in.Remaining() < texelBytes) return false;

    IDirect3DTexture9* tex = nullptr;
    if (!device ||
        FAILED(device->CreateTexture(static_cast<UINT>(width), static_cast<UINT>(height), 1, 0, D3DFMT_A4R4G4B4,
                                     D3DPOOL_MANAGED, &tex, nullptr)) ||
        !tex) {
        return false;
    }
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(tex->LockRect(0, &locked, nullptr, 0)) && locked.pBits) {
        const std::uint8_t* src = in.Here();
        const std::size_t rowBytes = static_cast<std::size_t>(width) * 2;
        // Copied row by row because the texture's Pitch may be larger than the tightly packed rows
        // of the file.
        for (std::int32_t y = 0; y < height; ++y) {
            std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + static_cast<std::ptrdiff_t>(y) * locked.Pitch,
                        src + static_cast<std::size_t>(y) * rowBytes, rowBytes);
        }
        tex->UnlockRect(0);
    }
    pages = std::move(newPages);
    pageCount = count;
    textureWidth = width;
    textureHeight = height;
    // The reference from CreateTexture passes to the font here; Clear gives it back.
    texture = tex;
    return true;
}

// A null stream leaves the current font as it was, while a stream that fails to load empties it.
bool BitmapFont::LoadFromStream(ArchiveStream* stream) {
    if (!stream) return false;
    EntryBuffer bytes;
    if (!bytes.Load(stream)) {
        Clear();
        return false;
    }
    return LoadFromMemory(bytes.bytes ? bytes.bytes.get() : reinterpret_cast<const std::uint8_t*>(""), bytes.size);
}

// The font is emptied before the path is looked at, so a null path or a missing file also leaves
// it empty. The whole file is gathered in memory and handed to LoadFromMemory, which does all the
// checking.
bool BitmapFont::LoadFromFile(const char* path) {
    Clear();
    if (!path) return false;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    return LoadFromMemory(bytes.data(), bytes.size());
}

// Writes the fields in the order LoadFromMemory reads them: page count, texture size, page
// records, texels. The target is truncated on opening, so a failed save can leave a partial file
// behind.
bool BitmapFont::SaveToFile(const char* path) {
    if (!path) return false;
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = true;
    auto put = [&](const void* p, std::size_t n) {
        // The first short write turns ok false and every later put is skipped, so the steps below
        // need no checks of their own.
        ok = ok && std::fwrite(p, 1, n, f) == n;
    };
    const std::uint8_t count = static_cast<std::uint8_t>(pageCount);
    put(&count, 1);
    put(&textureWidth, 4);
    put(&textureHeight, 4);
    for (std::uint32_t p = 0; p < count; ++p) {
        const FontPage& page = pages[p];
        put(page.faceName, sizeof(page.faceName));
        put(&page.missingAdvance, 4);
        put(&page.lineHeight, 2);
        put(&page.averageWidth, 2);
        put(&page.maximumWidth, 2);
        for (const std::unique_ptr<FontGlyph>& g : page.glyphs) {
            // The flag is written for all 256 codes, since the reader finds a glyph's character
            // code by its position alone.
            const std::uint8_t present = g ? 1 : 0;
            put(&present, 1);
            if (g) put(g.get(), sizeof(FontGlyph));
        }
    }
    const std::size_t rowBytes = static_cast<std::size_t>(textureWidth > 0 ? textureWidth : 0) * 2;
    D3DLOCKED_RECT locked{};
    if (texture && textureHeight > 0 && SUCCEEDED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) {
        for (std::int32_t y = 0; y < textureHeight; ++y) {
            // Only rowBytes of each row are written, which keeps the Pitch padding out of the
            // file.
            put(static_cast<const std::uint8_t*>(locked.pBits) + static_cast<std::ptrdiff_t>(y) * locked.Pitch,
                rowBytes);
        }
        texture->UnlockRect(0);
    } else {
        // No texture to read: zero texels keep the file loadable.
        const std::vector<std::uint8_t> zeros(rowBytes, 0);
        for (std::int32_t y = 0; y < textureHeight; ++y) put(zeros.data(), rowBytes);
    }
    // fclose stands first so that the file is closed even after a failed write; its result counts
    // because buffered bytes may reach the disk only here.
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

// ---- Prints ----------------------------------------------------------------------------------------

bool BitmapFont::SelectPage(std::uint8_t page) {
    if (!pages || page >= pageCount) {
        currentGlyphs = nullptr;
        return false;
    }
    currentGlyphs = pages[page].glyphs;
    return true;
}

// Sums the same advances that move the pen in BuildGlyphQuadsScaled, at scale 1: a glyph with 1, 8
// and 1 adds 10, and a character without a glyph adds missingAdvance.
float BitmapFont::TextWidth(const char* text, std::int32_t length, std::uint8_t page) const {
    if (!pages || page >= pageCount) return 0.0f;
    length = TextLength(text, length);
    const FontPage& p = pages[page];
    float width = 0.0f;
    for (std::int32_t i = 0; i < length; ++i) {
        // Without the cast, codes from 128 up would be negative indexes where char is signed.
        const FontGlyph* g = p.glyphs[static_cast<unsigned char>(text[i])].get();
        width += g ? static_cast<float>(g->preAdvance + g->width + g->postAdvance) : p.missingAdvance;
    }
    return width;
}

namespace {
// Counts the characters that need a quad; the prints pass this on as glyphCount, which sets how
// many vertices are locked.
std::int32_t CountGlyphs(const std::unique_ptr<FontGlyph>* glyphs, const char* text, std::int32_t length) {
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < length; ++i) n += glyphs[static_cast<unsigned char>(text[i])] ? 1 : 0;
    return n;
}
}  // namespace

void BitmapFont::Print(float x, float y, const char* text, std::int32_t length, std::uint32_t colour,
                       std::uint8_t page) {
    if (!SelectPage(page)) return;
    length = TextLength(text, length);
    BuildGlyphQuads(x, y, text, length, CountGlyphs(currentGlyphs, text, length), colour, page);
}

void BitmapFont::PrintScaled(float x, float y, const char* text, std::int32_t length, std::uint32_t colour, float scale,
                             std::uint8_t page) {
    if (!SelectPage(page)) return;
    length = TextLength(text, length);
    BuildGlyphQuadsScaled(x, y, text, length, CountGlyphs(currentGlyphs, text, length), colour, scale, page);
}

void BitmapFont::PrintScaledCentred(float x, float y, const char* text, std::int32_t length, std::uint32_t colour,
                                    float scale, std::uint8_t page) {
    if (!SelectPage(page)) return;
    length = TextLength(text, length);
    const float width = TextWidth(text, length, page);
    // x is the middle of the text: at x = 320 with a width of 100 and scale 2, the pen starts at
    // 320 - 100 = 220.
    BuildGlyphQuadsScaled(x - 0.5f * scale * width, y, text, length, CountGlyphs(currentGlyphs, text, length), colour,
                          scale, page);
}

void BitmapFont::PrintScaledRightAligned(float x, float y, const char* text, std::int32_t length, std::uint32_t colour,
                                         float scale, std::uint8_t page) {
    if (!SelectPage(page)) return;
    length = TextLength(text, length);
    const float width = TextWidth(text, length, page);
    // x is the right end of the text: at x = 320 with a width of 100 and scale 2, the pen starts
    // at 120.
    BuildGlyphQuadsScaled(x - scale * width, y, text, length, CountGlyphs(currentGlyphs, text, length), colour, scale,
                          page);
}

void BitmapFont::BuildGlyphQuads(float x, float y, const char* text, std::int32_t length, std::int32_t glyphCount,
                                 std::uint32_t colour, std::uint8_t page) {
    BuildGlyphQuadsScaled(x, y, text, length, glyphCount, colour, 1.0f, page);
}

// Locks six vertices per announced glyph, walks the text with a pen that moves right, and issues
// one draw for the whole run. The unscaled prints also end up here with scale 1.
void BitmapFont::BuildGlyphQuadsScaled(float x, float y, const char* text, std::int32_t length, std::int32_t glyphCount,
                                       std::uint32_t colour, float scale, std::uint8_t page) {
    if (!SelectPage(page) || glyphCount <= 0 || length <= 0 || !text) return;
    const FontPage& p = pages[page];
    ScreenVertex* start = nullptr;
    QuadVertexBuffer* quads = QuadVertexBuffer::Instance();
    const UINT first = quads->Lock(static_cast<UINT>(6 * glyphCount), &start);
    vertexCursor = start;
    std::int32_t written = 0;
    float pen = x;
    auto vertex = [&](float vx, float vy, float u, float v) {
        *vertexCursor++ = ScreenVertex{vx, vy, 0.0f, 1.0f, colour, u, v};
    };
    for (std::int32_t i = 0; i < length; ++i) {
        const FontGlyph* g = currentGlyphs[static_cast<unsigned char>(text[i])].get();
        if (!g) {
            pen += p.missingAdvance * scale;
            continue;
        }
        if (written == glyphCount) break;  // never write past the vertices locked
        // With the pen at 100, scale 2 and a glyph of -1, 10 and 1, the quad spans 98 to 118 and
        // the pen moves on to 120.
        const float x0 = pen + g->preAdvance * scale;
        const float x1 = x0 + g->width * scale;
        const float yt = y + g->top * scale;
        const float yb = y + g->bottom * scale;
        // Two triangles with the same winding that share the diagonal from lower left to upper
        // right.
        vertex(x0, yt, g->uLeft, g->vTop);
        vertex(x1, yt, g->uRight, g->vTop);
        vertex(x0, yb, g->uLeft, g->vBottom);
        vertex(x0, yb, g->uLeft, g->vBottom);
        vertex(x1, yt, g->uRight, g->vTop);
        vertex(x1, yb, g->uRight, g->vBottom);
        pen = x0 + g->width * scale + g->postAdvance * scale;
        ++written;
    }
    // Glyphs announced but not found (a count that does not match the text) become empty quads.
    for (; written < glyphCount; ++written) {
        // All six corners fall on one point, so the draw below can keep its full count and still
        // show nothing for them.
        for (int k = 0; k < 6; ++k) vertex(pen, y, 0.0f, 0.0f);
    }
    vertexCursor = nullptr;
    if (quads->Unlock() && device) {
        // Two triangles per glyph, starting at the vertex where this lock began: 3 glyphs give 18
        // vertices and 6 triangles.
        device->DrawPrimitive(D3DPT_TRIANGLELIST, first, static_cast<UINT>(2 * glyphCount));
    }
}

// Fills each line until the next character would not fit, then prints it and goes on with the rest
// if FontRectWrap is set. Lines that would not fit the height are left out whole.
void BitmapFont::PrintInRect(float left, float top, float right, float bottom, const char* text, std::int32_t length,
                             std::uint32_t flags, std::uint32_t colour, std::uint8_t page) {
    if (!SelectPage(page) || !text) return;
    const FontPage& p = pages[page];
    const float w = right - left - 2.0f;
    const float h = bottom - top - 2.0f;
    if (w < static_cast<float>(p.averageWidth)) return;
    length = TextLength(text, length);
    // Has to come before the division by lineHeight below.
    if (p.lineHeight == 0) return;
    // A height of 52 gives h = 50; with a lineHeight of 16 three lines fit and lastLine is 2. If
    // not even one fits, lastLine is -1 and printLine refuses the first line.
    const int lastLine = static_cast<int>(std::floor(h / p.lineHeight)) - 1;
    const float anchor = (flags & FontRectCentre) ? left + 1.0f + w / 2.0f : left;
    float y = (flags & FontRectMiddle) ? top + 1.0f + h / 2.0f : top;
    int line = 0;

    auto advance = [&](std::int32_t i) {
        const FontGlyph* g = p.glyphs[static_cast<unsigned char>(text[i])].get();
        return g ? static_cast<float>(g->preAdvance + g->width + g->postAdvance) : p.missingAdvance;
    };
    // Prints one line; false once no further line may be printed.
    auto printLine = [&](std::int32_t from, std::int32_t count, float lineWidth) {
        if (line > lastLine) return false;
        float x = left;
        // FontRectCentre wins when FontRectRight is set as well.
        if (flags & FontRectCentre) {
            x = anchor - lineWidth / 2.0f;
        } else if (flags & FontRectRight) {
            x = left + w - lineWidth;
        }
        if (count > 0) {
            SelectPage(page);
            BuildGlyphQuads(x, y, text + from, count, CountGlyphs(currentGlyphs, text + from, count), colour, page);
        }
        y += p.lineHeight;
        ++line;
        return line <= lastLine;
    };

    std::int32_t lineStart = 0;
    float lineWidth = 0.0f;
    std::int32_t breakIndex = -1;
    float widthBeforeBreak = 0.0f;
    for (std::int32_t i = 0; i < length; ++i) {
        const float a = advance(i);
        // A loop, because the part carried to the new line may still be too wide with this
        // character added. The test i > lineStart leaves at least one character on a line; without
        // it, a character wider than w would never get past this point.
        while (lineWidth + a > w && i > lineStart) {
            // Without wrapping, the text is cut before the first character that does not fit and
            // nothing more is printed.
            if (!(flags & FontRectWrap)) {
                printLine(lineStart, i - lineStart, lineWidth);
                return;
            }
            if (breakIndex >= 0) {
                // Up to and including the break character; the characters after it move on.
                const float carried = lineWidth - widthBeforeBreak - advance(breakIndex);
                if (!printLine(lineStart, breakIndex - lineStart + 1, widthBeforeBreak)) return;
                lineStart = breakIndex + 1;
                lineWidth = carried;
            } else {
                // No break on the line: cut before the current character, which starts the next.
                if (!printLine(lineStart, i - lineStart, lineWidth)) return;
                lineStart = i;
                lineWidth = 0.0f;
            }
            // The stored break was the latest one on the old line, so the carried characters hold
            // no other.
            breakIndex = -1;
        }
        // Lines break at characters without a glyph, whatever their code; a space that has a glyph
        // is no break. The width is stored before the break's own advance is added, so that
        // advance does not shift centred or right-aligned lines.
        if (!p.glyphs[static_cast<unsigned char>(text[i])]) {
            breakIndex = i;
            widthBeforeBreak = lineWidth;
        }
        lineWidth += a;
    }
    // The last line was never closed by an overflow; it is printed here unless it holds nothing
    // but characters without glyphs.
    if (lineStart < length && CountGlyphs(p.glyphs, text + lineStart, length - lineStart) > 0) {
        printLine(lineStart, length - lineStart, lineWidth);
    }
}
