// The fourth stage's sky, "back4.jpg" (1024 x 1024): dark indigo storm masses over a near-black night,
// their edges lit pale violet where the storm flashes, and forked lightning between them. The stage
// draws it three times, the last two added over the first and magnified up to four times, all in one
// tint; so the picture stays dark on the whole (its mean well under a fifth), the masses are broad and
// soft (no fine grain to blow up), and the lit parts (edges and bolts) cover only a few hundredths of
// it, so that three layers added together still do not burn out. It tiles in u and v.
#include <cmath>
#include <cstdint>
#include <vector>

#include "data/nebula/SkyNoise.h"
#include "tools/baker/Recipe.h"

namespace {

using baker::Colour;
using nebula_art::Smooth;
using nebula_art::StreakNoise;
using nebula_art::Wrap;

constexpr int Size = 1024;

struct Point {
    float x, y;
};

// A line drawn once for each copy of the tile around the picture, so that a bolt crossing an edge
// goes on at the opposite edge.
void WrappedLine(baker::Image& image, Point a, Point b, float width, Colour colour) {
    for (int oy = -1; oy <= 1; ++oy) {
        for (int ox = -1; ox <= 1; ++ox) {
            const float dx = static_cast<float>(ox * Size), dy = static_cast<float>(oy * Size);
            image.Line(a.x + dx, a.y + dy, b.x + dx, b.y + dy, width, colour);
        }
    }
}

// One bolt: a jagged path of short steps, mostly downwards, swaying sideways.
std::vector<Point> BoltPath(Point start, float heading, int steps, float stepLength, std::uint32_t seed) {
    std::vector<Point> path{start};
    Point at = start;
    for (int i = 0; i < steps; ++i) {
        const float swing = 1.1f * (baker::Hash01(static_cast<std::uint32_t>(i), 1, seed) - 0.5f);
        const float angle = heading + swing;
        const float length = stepLength * (0.6f + 0.8f * baker::Hash01(static_cast<std::uint32_t>(i), 2, seed));
        at = {at.x + std::sin(angle) * length, at.y + std::cos(angle) * length};
        path.push_back(at);
    }
    return path;
}

// A bolt with a soft glow round a thin bright core; the glow is drawn first so that the core stays
// on top. `strength` scales the whole (the forks are fainter than the trunk).
void DrawBolt(baker::Image& image, const std::vector<Point>& path, float strength) {
    const Colour glow{0.42f, 0.38f, 0.85f, 0.10f * strength};
    const Colour halo{0.6f, 0.58f, 0.95f, 0.22f * strength};
    const Colour core{0.86f, 0.86f, 1.0f, 0.9f * strength};
    for (std::size_t i = 1; i < path.size(); ++i) WrappedLine(image, path[i - 1], path[i], 16.0f, glow);
    for (std::size_t i = 1; i < path.size(); ++i) WrappedLine(image, path[i - 1], path[i], 6.0f, halo);
    for (std::size_t i = 1; i < path.size(); ++i) WrappedLine(image, path[i - 1], path[i], 2.0f, core);
}

}  // namespace

SKYVORN_RECIPE(IonStormSky) {
    baker::Image image(Size, Size);
    const Colour night{0.015f, 0.015f, 0.05f};
    const Colour mass{0.2f, 0.15f, 0.46f};
    const Colour deep{0.09f, 0.065f, 0.25f};
    const Colour rim{0.62f, 0.56f, 0.95f};
    image.Shade([&](float u, float v, Colour) {
        // The masses: broad billows, their outline warped by a second noise so they roll.
        const float warpU = 0.08f * (StreakNoise(u, v, 3, 3, 2, 401) - 0.5f);
        const float warpV = 0.08f * (StreakNoise(u, v, 3, 3, 2, 402) - 0.5f);
        const float billow = StreakNoise(Wrap(u + warpU), Wrap(v + warpV), 4, 4, 4, 403);
        const float body = Smooth(0.42f, 0.62f, billow);
        // Darker folds inside the masses.
        const float fold = StreakNoise(u, v, 8, 8, 3, 404);
        Colour c = baker::Mix(night, baker::Mix(deep, mass, Smooth(0.35f, 0.7f, fold)), body);
        // The edges light up where the storm flashes: a thin band along the masses' outline, only
        // inside the bright patches of a slow flash field.
        const float flash = Smooth(0.5f, 0.7f, StreakNoise(u, v, 2, 2, 2, 405));
        const float edge = std::exp(-std::pow((billow - 0.47f) / 0.018f, 2.0f));
        const float lit = 0.75f * flash * edge;
        c = baker::Mix(c, rim, lit);
        c.a = 1.0f;
        return c;
    });

    // Forked bolts: trunks running down between the masses, each with two or three forks.
    constexpr std::uint32_t Bolts = 6;
    for (std::uint32_t b = 0; b < Bolts; ++b) {
        const auto seed = static_cast<std::uint32_t>(600 + 17 * b);
        const Point start{Size * baker::Hash01(b, 1, 601), Size * baker::Hash01(b, 2, 601)};
        const float heading = 0.5f * (baker::Hash01(b, 3, 601) - 0.5f);
        const std::vector<Point> trunk = BoltPath(start, heading, 14 + b % 4 * 2, 18.0f, seed);
        DrawBolt(image, trunk, 1.0f);
        const std::uint32_t forks = 2 + b % 2;
        for (std::uint32_t f = 0; f < forks; ++f) {
            const std::size_t from = 3 + static_cast<std::size_t>(f) * (trunk.size() - 4) / forks;
            const float side = (f % 2 == 0 ? 1.0f : -1.0f) * (0.5f + 0.4f * baker::Hash01(b, 10 + f, 602));
            const std::vector<Point> fork = BoltPath(trunk[from], heading + side, 6 + f % 3 * 2, 14.0f, seed + 100 + f);
            DrawBolt(image, fork, 0.7f);
        }
    }
    bake.WriteImage("back4.jpg", image, baker::Bakery::ImageFormat::Jpeg);
}
