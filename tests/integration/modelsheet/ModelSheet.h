// Renders one model at a time the way the stage draws it, from the game's camera (top-down) or from the
// side, for the contact sheet of every model in the archive; and composes the sheet: cells cut from the
// captured frames around each model, labels printed in the game's font, tag dots and outline lines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/enginedemo/EngineScene.h"

class BitmapFont;
class Model;
class ModelInstance;
struct TextureResource;

namespace modelsheet {

using enginedemo::Screenshot;

// The stage's dark space (0xRRGGBB): everything the sheet draws on.
constexpr std::uint32_t kSpace = 0x05070F;

enum class View { Top, Side };

// A screen rectangle, x1 and y1 exclusive; empty when x1 <= x0.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    int Width() const { return x1 - x0; }
    int Height() const { return y1 - y0; }
    Box Grown(int by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
    bool Holds(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// The pixels of a frame that are not the background colour.
struct DrawnPixels {
    Box box;             // their bounding box (empty when none)
    int count = 0;       // how many
    int outside = 0;     // how many lie outside the box asked about
    int brightness = 0;  // mean of the brightest channel over them
};
DrawnPixels FindDrawn(const Screenshot& frame, const Box& expected);

// One frame at a time: Begin, draw, optionally particles and text, then Capture (which ends the scene).
class SheetRenderer {
public:
    SheetRenderer();
    ~SheetRenderer();
    bool FontLoaded() const { return font != nullptr; }

    void Begin(View view);
    // The instance drawn at the origin, unrotated, at `scale`, with `texture` (null: none bound).
    void DrawModel(ModelInstance* instance, TextureResource* texture, float scale);
    void DrawParticles();
    // Text at a screen position in the menu font.
    void Print(float x, float y, const std::string& text, std::uint32_t colour, float size);
    bool Capture(Screenshot* out);
    // Ends the scene without reading it back.
    void End();
    // A point of the world on the screen of the view of the last Begin.
    void Project(float x, float y, float z, float* sx, float* sy) const;
    // The screen box of a world box under the view of the last Begin.
    Box ProjectBox(const float lo[3], const float hi[3]) const;
    // A label strip of the sheet's cell width.
    bool RenderLabel(const std::string& text, std::uint32_t colour, Screenshot* out);

private:
    BitmapFont* font = nullptr;
    View current = View::Top;
};

// Draws into a captured frame (for the overlays).
void DrawDot(Screenshot* frame, float x, float y, int radius, std::uint32_t rgb);
void DrawLine(Screenshot* frame, float x0, float y0, float x1, float y1, std::uint32_t rgb);
// The colour of tag `index` of `count`, running from red through green to blue and violet.
std::uint32_t OrderColour(int index, int count);

// The contact sheet: rows of cells under label strips.
class SheetImage {
public:
    static constexpr int kCell = 256, kLabel = 22, kGap = 6, kColumns = 5;
    explicit SheetImage(int rows);
    // Cuts a square around `around` (at least a cell wide, wider for what does not fit) out of the
    // frame, scales it to the cell and puts it at (row, column) with the label above it.
    void Place(int row, int column, const Screenshot& frame, const Box& around, const Screenshot& label);
    // A cell that holds only its label (nothing to show).
    void PlaceLabel(int row, int column, const Screenshot& label);
    bool Save(const std::string& path) const;

private:
    int width, height;
    std::vector<std::uint8_t> rgba;
    void Put(int x, int y, std::uint32_t rgb);
};

}  // namespace modelsheet
