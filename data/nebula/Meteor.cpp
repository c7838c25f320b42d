// The nebula's meteors. "meteo.jpg" (256 x 256) is a dull grey-brown rock (#5A5048 on the whole) with
// mottling, pale grit, dark pits with lighter rims and thin cracks; it tiles. "meteo_1.avr2" is a lumpy
// rock of radius about 24: a twice-subdivided icosahedron pushed in and out by smooth noise, with broad
// facets (normals smoothed only across gentle edges) that catch the light as it spins; each face shows a
// patch of the rock texture. The spin comes from the meteor's controller: IDLE holds the rock still, and
// DEATH (when it leaves the field) holds it collapsed.
#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "data/nebula/SkyNoise.h"
#include "tools/baker/MeshKit.h"
#include "tools/baker/Recipe.h"

namespace {

using baker::Colour;
using baker::Vec3;
using nebula_art::Smooth;

// Unit vectors of an icosahedron subdivided `levels` times, with its triangles.
struct Sphere {
    std::vector<Vec3> points;
    std::vector<std::array<int, 3>> faces;
};

Sphere Icosphere(int levels) {
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    Sphere s;
    for (Vec3 p : {Vec3{-1, t, 0}, Vec3{1, t, 0}, Vec3{-1, -t, 0}, Vec3{1, -t, 0}, Vec3{0, -1, t}, Vec3{0, 1, t},
                   Vec3{0, -1, -t}, Vec3{0, 1, -t}, Vec3{t, 0, -1}, Vec3{t, 0, 1}, Vec3{-t, 0, -1}, Vec3{-t, 0, 1}}) {
        s.points.push_back(baker::Normalized(p));
    }
    s.faces = {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
               {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
               {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    for (int level = 0; level < levels; ++level) {
        std::map<std::pair<int, int>, int> middles;
        auto middle = [&](int a, int b) {
            const auto key = std::make_pair(std::min(a, b), std::max(a, b));
            const auto found = middles.find(key);
            if (found != middles.end()) return found->second;
            s.points.push_back(baker::Normalized((s.points[a] + s.points[b]) * 0.5f));
            return middles[key] = static_cast<int>(s.points.size()) - 1;
        };
        std::vector<std::array<int, 3>> finer;
        for (const auto& f : s.faces) {
            const int ab = middle(f[0], f[1]), bc = middle(f[1], f[2]), ca = middle(f[2], f[0]);
            finer.push_back({f[0], ab, ca});
            finer.push_back({f[1], bc, ab});
            finer.push_back({f[2], ca, bc});
            finer.push_back({ab, bc, ca});
        }
        s.faces = std::move(finer);
    }
    return s;
}

// Smooth 3D value noise in 0..1 (not tiled: the rock is a closed surface).
float Noise3(Vec3 p, std::uint32_t seed) {
    const float fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    const int x = static_cast<int>(fx), y = static_cast<int>(fy), z = static_cast<int>(fz);
    auto s = [](float t) {
        return t * t * (3 - 2 * t);
    };
    const float tx = s(p.x - fx), ty = s(p.y - fy), tz = s(p.z - fz);
    auto corner = [&](int dx, int dy, int dz) {
        return baker::Hash01(static_cast<std::uint32_t>(x + dx + 1000) * 73856093u ^
                                 static_cast<std::uint32_t>(z + dz + 1000) * 19349663u,
                             static_cast<std::uint32_t>(y + dy + 1000), seed);
    };
    auto lerp = [](float a, float b, float t) {
        return a + (b - a) * t;
    };
    const float x00 = lerp(corner(0, 0, 0), corner(1, 0, 0), tx), x10 = lerp(corner(0, 1, 0), corner(1, 1, 0), tx);
    const float x01 = lerp(corner(0, 0, 1), corner(1, 0, 1), tx), x11 = lerp(corner(0, 1, 1), corner(1, 1, 1), tx);
    return lerp(lerp(x00, x10, ty), lerp(x01, x11, ty), tz);
}

// The rock's surface radius along the unit direction d.
float RockRadius(Vec3 d) {
    const float lumps = Noise3(d * 1.6f, 31) - 0.5f;
    const float knobs = Noise3(d * 3.7f, 32) - 0.5f;
    // Squashed a little along Y (it reads flatter from above) and longer along X.
    const float stretch = 1.0f + 0.12f * d.x * d.x - 0.1f * d.y * d.y;
    return 24.0f * stretch * (1.0f + 0.5f * lumps + 0.2f * knobs);
}

baker::Mesh BuildRock() {
    const Sphere sphere = Icosphere(2);
    std::vector<Vec3> surface;
    for (Vec3 d : sphere.points) surface.push_back(d * RockRadius(d));
    baker::Mesh mesh;
    // Each face shows one of 16 patches of the rock texture (a quarter of it each way).
    std::uint32_t face = 0;
    for (const auto& f : sphere.faces) {
        const Vec3 a = surface[f[0]], b = surface[f[1]], c = surface[f[2]];
        const Vec3 outward = (a + b + c) * (1.0f / 3.0f);
        const int cell = static_cast<int>(baker::Hash01(face++, 0, 33) * 16.0f) % 16;
        mesh.AddTriangle(a, b, c, outward, baker::UvRect::Cell(cell % 4, cell / 4, 4));
    }
    mesh.SmoothNormals(26.0f);
    return mesh;
}

}  // namespace

SKYVORN_RECIPE(NebulaMeteorTexture) {
    baker::Image image(256, 256);
    const Colour base{0x5A / 255.0f, 0x50 / 255.0f, 0x48 / 255.0f};
    image.Shade([&](float u, float v, Colour) {
        const float mottle = baker::TileNoise(u, v, 4, 5, 41);
        const float fine = baker::TileNoise(u, v, 32, 2, 45);
        const float grain = baker::Hash01(static_cast<std::uint32_t>(u * 256), static_cast<std::uint32_t>(v * 256), 42);
        // Thin dark cracks where a ridged noise folds.
        const float ridge = 1 - std::fabs(2 * baker::TileNoise(u, v, 8, 2, 43) - 1);
        const float crack = Smooth(0.965f, 0.992f, ridge);
        float value = 0.86f + 0.34f * (mottle - 0.5f) + 0.14f * (fine - 0.5f) + 0.1f * (grain - 0.5f);
        value *= 1 - 0.4f * crack;
        // Warmer in the light patches, greyer in the dark.
        const float warm = Smooth(0.4f, 0.7f, mottle);
        return Colour{base.r * value * (1 + 0.06f * warm), base.g * value, base.b * value * (1 - 0.05f * warm), 1};
    });
    // Pits: small dark hollows with a paler lip, wrapped over the edges.
    for (std::uint32_t i = 0; i < 40; ++i) {
        const float cx = baker::Hash01(i, 1, 44) * 256, cy = baker::Hash01(i, 2, 44) * 256;
        const float r = 2.0f + 7.0f * std::pow(baker::Hash01(i, 3, 44), 2.0f);
        for (float ox : {-256.0f, 0.0f, 256.0f}) {
            for (float oy : {-256.0f, 0.0f, 256.0f}) {
                image.Disc(cx + ox, cy + oy, r * 1.35f, {0.46f, 0.42f, 0.38f, 0.18f}, 1.5f);
                image.Disc(cx + ox, cy + oy, r, {0.17f, 0.15f, 0.14f, 0.45f}, 0.7f * r);
            }
        }
    }
    bake.WriteImage("meteo.jpg", image, baker::Bakery::ImageFormat::Jpeg);
}

SKYVORN_RECIPE(NebulaMeteorModel) {
    const baker::Mesh mesh = BuildRock();
    baker::ModelBuilder model(mesh);
    const int rest = model.AddFrame("rest");
    const int dead = model.AddCollapsedFrame("dead", {0, 0, 0}, 0.05f);
    model.AddAnimation("IDLE", 0, 0).keyframes.push_back({static_cast<std::uint16_t>(rest), -1.0f});
    model.AddAnimation("DEATH", 100, 0).keyframes.push_back({static_cast<std::uint16_t>(dead), -1.0f});
    bake.WriteModel("meteo_1.avr2", model.Build());
}
