// Bitmap fonts: pre-rendered glyphs of up to 255 pages on one A4R4G4B4 texture, stored in ".gly"
// files, printed as screen-space quads through the shared quad vertex buffer. The generator
// (GenerateTexture) renders pages from system fonts through GDI and packs them into the texture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/gdi/Gdi.h"
#include "platform/win32/Win32Types.h"

struct IDirect3DDevice9;
struct IDirect3DTexture9;
struct ArchiveEntry;
class ArchiveStream;
struct ScreenVertex;

// One glyph, 24 bytes, the same in memory and in the ".gly" file.
struct FontGlyph {
    std::int8_t preAdvance;   // a: pen to left edge
    std::int8_t width;        // b: left edge to right edge
    std::int8_t postAdvance;  // c: right edge to next pen position
    std::int8_t top;          // y offset of the upper edge
    std::int8_t bottom;       // y offset of the lower edge
    std::uint8_t unused[3];   // written as zero, not read
    float uLeft;
    float vTop;
    float uRight;
    float vBottom;
};
static_assert(sizeof(FontGlyph) == 24);

struct FontPage {
    char faceName[32];     // zero-padded
    float missingAdvance;  // pen advance of a character without a glyph
    std::uint16_t lineHeight;
    std::uint16_t averageWidth;
    std::uint16_t maximumWidth;
    std::unique_ptr<FontGlyph> glyphs[256];  // null for characters without a glyph

    FontPage();
    ~FontPage();
    FontPage(const FontPage&) = delete;
    FontPage& operator=(const FontPage&) = delete;
};

// ---- Generator types -----------------------------------------------------------------------------

// One page of a font to generate.
struct FontPageDescriptor {
    LOGFONTA font;                // its face name becomes the page's faceName
    std::uint8_t effect;          // 0 none, 1 shadow, other values wide shadow; also extra cell pixels
    std::uint8_t effectStrength;  // 0 .. 255
    std::int32_t padLeft;
    std::int32_t padTop;
    std::int32_t padRight;
    std::int32_t padBottom;
    std::uint8_t spacing;       // extra advance after every glyph
    std::uint8_t include[256];  // 1 for each character code that gets a glyph
};

// Working record of the generator, one per page and character code.
struct GlyphPackRecord {
    std::int32_t a;
    std::int32_t b;
    std::int32_t c;
    std::int32_t packedWidth;
    std::int32_t packedHeight;
    std::uint8_t code;
    std::uint8_t page;
    std::int32_t inkTop;
    std::int32_t inkBottomMargin;
    std::int32_t placedLeft;
    std::int32_t placedTop;
    std::int32_t placedRight;
    std::int32_t placedBottom;
    std::uint8_t included;
};

// Binary-tree rectangle packer.
struct RectPackNode {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
    GlyphPackRecord* item = nullptr;  // not owned: the generator's record placed here
    std::unique_ptr<RectPackNode> first;
    std::unique_ptr<RectPackNode> second;

    RectPackNode(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    ~RectPackNode();
    RectPackNode(const RectPackNode&) = delete;
    RectPackNode& operator=(const RectPackNode&) = delete;

    // Places the record (its placed rectangle is set) and returns its node, or null when no room.
    RectPackNode* Insert(GlyphPackRecord* record);
};

// Sort order of the packer: wider first, then taller (-1: x before y, 1: y before x, 0: equal).
int CompareGlyphSize(const GlyphPackRecord* x, const GlyphPackRecord* y);

// ---- The font ------------------------------------------------------------------------------------

// PrintInRect flags.
constexpr std::uint32_t FontRectCentre = 1;
constexpr std::uint32_t FontRectRight = 2;
constexpr std::uint32_t FontRectMiddle = 4;
constexpr std::uint32_t FontRectWrap = 8;

class BitmapFont {
public:
    ArchiveEntry* entry = nullptr;  // set by the cache
    std::uint32_t pageCount = 0;
    std::unique_ptr<FontPage[]> pages;  // pageCount pages
    std::int32_t textureWidth = 0;
    std::int32_t textureHeight = 0;
    IDirect3DTexture9* texture = nullptr;  // a counted reference of the device's C interface; Clear releases it
    IDirect3DDevice9* device = nullptr;    // not owned
    ScreenVertex* vertexCursor = nullptr;  // write position while a print runs
    const std::unique_ptr<FontGlyph>* currentGlyphs = nullptr;  // glyph table of the page being printed

    // Device from GetDevice (the cache's constructor).
    BitmapFont();
    explicit BitmapFont(IDirect3DDevice9* device);
    ~BitmapFont();
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    // Readers and writer of the ".gly" file. A file whose page records or texels do not fit its
    // bytes, or whose texture cannot be created, fails the load and leaves the font empty.
    bool LoadFromStream(ArchiveStream* stream);
    bool LoadFromFile(const char* path);
    bool SaveToFile(const char* path);
    // The same reader on bytes in memory.
    bool LoadFromMemory(const void* data, std::size_t size);

    // Prints: length 0 means up to the terminating zero. A page not below pageCount prints nothing.
    void Print(float x, float y, const char* text, std::int32_t length, std::uint32_t colour, std::uint8_t page);
    void PrintScaled(float x, float y, const char* text, std::int32_t length, std::uint32_t colour, float scale,
                     std::uint8_t page);
    void PrintScaledCentred(float x, float y, const char* text, std::int32_t length, std::uint32_t colour, float scale,
                            std::uint8_t page);
    void PrintScaledRightAligned(float x, float y, const char* text, std::int32_t length, std::uint32_t colour,
                                 float scale, std::uint8_t page);
    void PrintInRect(float left, float top, float right, float bottom, const char* text, std::int32_t length,
                     std::uint32_t flags, std::uint32_t colour, std::uint8_t page);

    // Advance of a text on a page at scale 1 (0 for a page not below pageCount).
    float TextWidth(const char* text, std::int32_t length, std::uint8_t page) const;

    // Generator: mode 0 builds the font; 1 previews without effects, 2 with effects in grey (both
    // put the packed bitmap on the clipboard and return false). onlyPage >= 0 draws only that page.
    bool GenerateTexture(std::int32_t width, std::int32_t height, std::uint8_t pageCount,
                         const FontPageDescriptor* pages, HWND window, std::uint8_t mode, std::int32_t onlyPage);

    // Internal: quads of glyphCount glyphs of the text into the quad buffer, then one draw.
    void BuildGlyphQuads(float x, float y, const char* text, std::int32_t length, std::int32_t glyphCount,
                         std::uint32_t colour, std::uint8_t page);
    void BuildGlyphQuadsScaled(float x, float y, const char* text, std::int32_t length, std::int32_t glyphCount,
                               std::uint32_t colour, float scale, std::uint8_t page);

    // Frees pages and glyphs (pageCount 0) and releases the texture.
    void Clear();
    void FreePages();

private:
    bool SelectPage(std::uint8_t page);
};
