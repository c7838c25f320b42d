// "planet.png" (1024 x 512, alpha): the gas giant that sinks across the nebula. A banded teal-and-ochre
// globe about 450 pixels wide in the middle of the picture, with a thin ring seen a little from above and
// tilted, lit from the lower right: the globe's upper left lies in night, the ring's far side is in the
// globe's shadow behind it, and the ring lays a faint shadow band across the globe. Around them the
// picture is transparent but for a thin teal haze on the lit limb. Each pixel averages 4 x 4 samples.
#include <cmath>

#include "data/nebula/SkyNoise.h"
#include "tools/baker/Recipe.h"

namespace {

using baker::Colour;
using baker::Vec3;
using nebula_art::Smooth;

constexpr float Radius = 226.0f;  // pixels
constexpr float RingInner = 1.42f, RingOuter = 1.8f;
constexpr float Pi = 3.14159265f;

const Vec3 RingNormal = baker::Normalized({-0.2f, 0.96f, 0.24f});  // the globe's axis too
const Vec3 ToLight = baker::Normalized({0.6f, -0.45f, 0.66f});     // right, down, towards the viewer

struct Sample {
    Colour colour;  // premultiplied by alpha
    float alpha = 0;
};

// Paints `c` with opacity `a` over what is already in the sample, as seen from the viewer: `Under` for a
// layer behind what the sample holds.
void Under(Sample& s, Colour c, float a) {
    const float k = a * (1 - s.alpha);
    s.colour.r += c.r * k, s.colour.g += c.g * k, s.colour.b += c.b * k;
    s.alpha += k;
}

// The ring's opacity at a radius (in globe radii): fine bands with a dark gap two thirds out.
float RingOpacity(float d) {
    if (d < RingInner || d > RingOuter) return 0;
    const float t = (d - RingInner) / (RingOuter - RingInner);
    const float edges = Smooth(0.0f, 0.06f, t) * (1 - Smooth(0.92f, 1.0f, t));
    const float bands = 0.55f + 0.45f * nebula_art::StreakNoise(t, 0.5f, 23, 1, 3, 901);
    const float gap = 1 - 0.85f * (Smooth(0.6f, 0.63f, t) - Smooth(0.67f, 0.7f, t));
    return 0.8f * edges * bands * gap;
}

Colour Lerp(Colour a, Colour b, float t) { return baker::Mix(a, b, t); }

// The cloud bands at latitude `lat` (-1..1 along the axis) and longitude `lon` (0..1).
Colour BandColour(float lat, float lon) {
    const Colour teal{0.2f, 0.56f, 0.55f}, deepTeal{0.09f, 0.3f, 0.34f}, ochre{0.74f, 0.54f, 0.26f},
        sand{0.84f, 0.76f, 0.56f}, rust{0.48f, 0.3f, 0.17f};
    const float swirl = nebula_art::StreakNoise(lon, 0.5f + 0.5f * lat, 10, 6, 4, 902) - 0.5f;
    const float x = lat * 3.4f + 0.5f * swirl;
    const float band = 0.5f + 0.5f * std::sin(x * Pi);
    const float second = 0.5f + 0.5f * std::sin(x * 2.3f * Pi + 1.3f);
    Colour c = Lerp(deepTeal, teal, Smooth(0.2f, 0.8f, band));
    c = Lerp(c, ochre, Smooth(0.55f, 0.9f, second) * 0.85f);
    c = Lerp(c, sand, Smooth(0.75f, 1.0f, band * second) * 0.7f);
    // A rust storm belt just south of the equator.
    c = Lerp(c, rust, Smooth(0.12f, 0.02f, std::fabs(lat + 0.22f + 0.04f * swirl)) * 0.8f);
    // Fine stripes within the bands, and an oval storm in the southern teal.
    const float stripes = 0.94f + 0.06f * std::sin(x * 11.0f * Pi + 4.0f * swirl);
    const float du = (lon - 0.62f) * 5.0f, dv = (lat + 0.45f) * 9.0f;
    const float storm = Smooth(1.0f, 0.55f, std::sqrt(du * du + dv * dv));
    c = Lerp(c, Lerp(sand, ochre, Smooth(0.3f, 0.0f, std::sqrt(du * du + dv * dv))), storm * 0.85f);
    const float grain = 0.92f + 0.16f * nebula_art::StreakNoise(lon, 0.5f + 0.5f * lat, 24, 40, 2, 903);
    const float k = grain * stripes;
    return {c.r * k, c.g * k, c.b * k};
}

// True when the way from p towards the light passes through the globe.
bool InGlobeShadow(Vec3 p) {
    const float t = -baker::Dot(p, ToLight);
    if (t <= 0) return false;
    const Vec3 closest = p + ToLight * t;
    return baker::Dot(closest, closest) < 1.0f;
}

Sample Shade(float x, float y) {
    // Globe radii, y up.
    const Vec3 ray{x, y, 0};
    const float r2 = x * x + y * y;
    Sample s;
    const float ringZ = -(RingNormal.x * x + RingNormal.y * y) / RingNormal.z;
    const Vec3 ringPoint{x, y, ringZ};
    const float ringD = baker::Length(ringPoint);
    const float ringA = RingOpacity(ringD);
    const float globeZ = r2 < 1 ? std::sqrt(1 - r2) : -1e9f;
    Colour ringColour{};
    if (ringA > 0) {
        const float shade =
            InGlobeShadow(ringPoint) ? 0.06f : 0.3f + 0.55f * std::fabs(baker::Dot(RingNormal, ToLight));
        const float tone = 0.85f + 0.15f * nebula_art::StreakNoise((ringD - RingInner) / 0.4f, 0.5f, 41, 1, 2, 904);
        ringColour = {0.6f * shade * tone, 0.54f * shade * tone, 0.45f * shade * tone};
    }
    const bool ringInFront = ringA > 0 && ringZ > globeZ;
    if (ringInFront) Under(s, ringColour, ringA);
    if (r2 < 1) {
        const Vec3 n{x, y, globeZ};
        const Vec3 east = baker::Normalized(baker::Cross(RingNormal, {0, 0, 1}));
        const Vec3 north = baker::Cross(east, RingNormal);
        const float lat = baker::Dot(n, RingNormal);
        const float lon = std::atan2(baker::Dot(n, north), baker::Dot(n, east)) / (2 * Pi) + 0.5f;
        const Colour band = BandColour(lat, lon);
        const float diffuse = Smooth(-0.08f, 0.55f, baker::Dot(n, ToLight));
        // The ring's shadow on the globe: where the way to the light crosses the ring plane on the ring.
        float ringShadow = 1;
        const float toPlane = -baker::Dot(n, RingNormal) / baker::Dot(ToLight, RingNormal);
        if (toPlane > 0) ringShadow = 1 - 0.75f * RingOpacity(baker::Length(n + ToLight * toPlane));
        const float limb = 0.72f + 0.28f * globeZ;
        // Kept below the play's own brightness: the planet is far behind it.
        const float light = (0.025f + 0.62f * diffuse * ringShadow) * limb;
        Colour c{band.r * light, band.g * light, band.b * light};
        // A thin teal haze on the lit limb.
        const float rim = std::pow(1 - globeZ, 3.0f) * Smooth(-0.1f, 0.6f, baker::Dot(n, ToLight));
        c.r += 0.05f * rim, c.g += 0.22f * rim, c.b += 0.24f * rim;
        Under(s, c, 1.0f);
    } else {
        // The haze beyond the limb fades within a few pixels.
        const float out = std::sqrt(r2) - 1;
        const Vec3 n = baker::Normalized(ray);
        const float lit = Smooth(-0.1f, 0.6f, baker::Dot(n, ToLight));
        const float haze = 0.35f * std::exp(-out * 40.0f) * lit;
        if (haze > 0.002f) Under(s, {0.12f, 0.5f, 0.55f}, haze);
    }
    if (ringA > 0 && !ringInFront) Under(s, ringColour, ringA);
    return s;
}

}  // namespace

SKYVORN_RECIPE(NebulaPlanet) {
    baker::Image image(1024, 512, {0, 0, 0, 0});
    constexpr int Samples = 4;
    for (int py = 0; py < image.Height(); ++py) {
        for (int px = 0; px < image.Width(); ++px) {
            Colour sum{0, 0, 0, 0};
            for (int sy = 0; sy < Samples; ++sy) {
                for (int sx = 0; sx < Samples; ++sx) {
                    const float x = (px + (sx + 0.5f) / Samples - 512.0f) / Radius;
                    const float y = -(py + (sy + 0.5f) / Samples - 256.0f) / Radius;
                    const Sample s = Shade(x, y);
                    sum.r += s.colour.r, sum.g += s.colour.g, sum.b += s.colour.b, sum.a += s.alpha;
                }
            }
            const float n = Samples * Samples;
            const float a = sum.a / n;
            // Stored unpremultiplied; a clear pixel keeps black.
            image.At(px, py) = a > 1e-4f ? Colour{sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, a} : Colour{0, 0, 0, 0};
        }
    }
    bake.WriteImage("planet.png", image, baker::Bakery::ImageFormat::Png);
}
