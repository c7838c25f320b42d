// The stage's sound effects as baked: each one a mono PCM 16-bit 44,100 Hz file of its length and peak, free of
// DC and starting and ending at silence, and a busy moment of play (shots, hits and explosions over each
// other) stays within range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Sound {
    int channels = 0, rate = 0, bits = 0, format = 0;
    std::vector<float> samples;
};

std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
int U16At(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }

// Reads a RIFF WAVE file from the staging folder by walking its chunks; false when it is missing or malformed.
bool LoadSound(const std::string& name, Sound* out) {
    std::ifstream file(std::string(SKYVORN_DATA_STAGING) + "/" + name, std::ios::binary);
    const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return false;
    bool haveFormat = false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = U32At(b, at + 4);
        if (at + 8 + size > b.size()) return false;
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
            out->format = U16At(b, at + 8);
            out->channels = U16At(b, at + 10);
            out->rate = static_cast<int>(U32At(b, at + 12));
            out->bits = U16At(b, at + 22);
            haveFormat = true;
        } else if (std::memcmp(b.data() + at, "data", 4) == 0 && haveFormat && out->bits == 16) {
            for (std::size_t i = 0; i + 1 < size; i += 2)
                out->samples.push_back(static_cast<std::int16_t>(U16At(b, at + 8 + i)) / 32768.0f);
            return true;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

float Peak(const std::vector<float>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    float m = 0;
    for (std::size_t i = from; i < std::min(to, s.size()); ++i) m = std::max(m, std::fabs(s[i]));
    return m;
}

struct Effect {
    const char* file;
    float seconds;
    float peak;
};
constexpr Effect kEffects[] = {
    {"player_shoot.wav", 0.09f, 0.30f}, {"player_hit.wav", 0.3f, 0.60f}, {"enemy_shoot_1.wav", 0.12f, 0.25f},
    {"enemy_hit_1.wav", 0.05f, 0.25f},  {"explode.wav", 0.8f, 0.70f},    {"rocket.WAV", 0.6f, 0.45f},
    {"collect.wav", 0.25f, 0.45f},      {"appear.wav", 0.2f, 0.25f},     {"danger.wav", 1.0f, 0.45f},
    {"poing.wav", 0.18f, 0.35f},        {"shockwave.wav", 1.4f, 0.70f},  {"wings.wav", 0.35f, 0.35f},
};

TEST(StageSounds, EachHasItsFormatLengthPeakAndCleanEdges) {
    for (const Effect& e : kEffects) {
        SCOPED_TRACE(e.file);
        Sound s;
        ASSERT_TRUE(LoadSound(e.file, &s));
        EXPECT_EQ(s.format, 1);
        EXPECT_EQ(s.channels, 1);
        EXPECT_EQ(s.rate, 44100);
        EXPECT_EQ(s.bits, 16);
        EXPECT_NEAR(s.samples.size() / 44100.0, e.seconds, 0.001);
        EXPECT_NEAR(Peak(s.samples), e.peak, 0.002);
        // No DC: the mean is a tiny part of the peak.
        double sum = 0;
        for (float v : s.samples) sum += v;
        EXPECT_LT(std::fabs(sum / s.samples.size()), 0.01 * e.peak);
        // 3-ms fades: the ends are silent and rise from silence no faster than a ramp to full scale over 3 ms
        // (a sound cut on or off at its level clicks).
        const std::size_t fade = 132, n = s.samples.size();
        for (std::size_t i = 0; i < fade; ++i) {
            const float limit = static_cast<float>(i) / fade + 1.5f / 32768;
            ASSERT_LE(std::fabs(s.samples[i]), limit) << "sample " << i;
            ASSERT_LE(std::fabs(s.samples[n - 1 - i]), limit) << "sample " << n - 1 - i << " from the end";
        }
        // And the sound is more than its fades: it reaches its peak away from them.
        EXPECT_GT(Peak(s.samples, fade, n - fade), 0.99f * e.peak);
    }
}

TEST(StageSounds, ABusyMomentStaysWithinRange) {
    Sound shot, hit, explode;
    ASSERT_TRUE(LoadSound("player_shoot.wav", &shot));
    ASSERT_TRUE(LoadSound("enemy_hit_1.wav", &hit));
    ASSERT_TRUE(LoadSound("explode.wav", &explode));
    // Half a second of heavy fire: 10 shot sounds as fast as a charged gun repeats them (every 0.05 s), 5 hits
    // on an enemy every 0.05 s and three explosions 0.1 s apart, all starting together.
    std::vector<float> mix(44100 * 2, 0.0f);
    auto add = [&](const Sound& s, float at) {
        const auto start = static_cast<std::size_t>(at * 44100);
        for (std::size_t i = 0; i < s.samples.size(); ++i) mix[start + i] += s.samples[i];
    };
    for (int i = 0; i < 10; ++i) add(shot, 0.05f * i);
    for (int i = 0; i < 5; ++i) add(hit, 0.05f * i);
    for (int i = 0; i < 3; ++i) add(explode, 0.1f * i);
    const float peak = Peak(mix);
    EXPECT_LT(peak, 1.0f);
    RecordProperty("busy_mix_peak", std::to_string(peak));
}

}  // namespace
