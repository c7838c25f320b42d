// The stages' music as baked: mono 44,100 Hz Ogg Vorbis of whole bars, its peak within range, no offset and no
// clicks, an opening quieter than the body of the track (it is the breakdown the loop returns to), and a loop
// whose end runs into its start without a click and without a drop to silence. And the logo's sting, played once:
// its hit where the picture's fade-in ends, then silence to the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <vorbis/vorbisfile.h>

namespace {

struct MemoryFile {
    std::vector<std::uint8_t> bytes;
    std::size_t pos = 0;
};

std::size_t ReadMemory(void* out, std::size_t size, std::size_t count, void* source) {
    auto* f = static_cast<MemoryFile*>(source);
    const std::size_t n = std::min(size * count, f->bytes.size() - f->pos);
    std::memcpy(out, f->bytes.data() + f->pos, n);
    f->pos += n;
    return size ? n / size : 0;
}

struct Decoded {
    int channels = 0;
    long rate = 0;
    std::vector<float> samples;
};

bool Decode(const std::string& name, Decoded* out) {
    std::ifstream file(std::string(SKYVORN_DATA_STAGING) + "/" + name, std::ios::binary);
    MemoryFile memory{
        std::vector<std::uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>())};
    OggVorbis_File vf;
    ov_callbacks callbacks{ReadMemory, nullptr, nullptr, nullptr};
    if (memory.bytes.empty() || ov_open_callbacks(&memory, &vf, nullptr, 0, callbacks) != 0) return false;
    const vorbis_info* info = ov_info(&vf, -1);
    out->channels = info->channels;
    out->rate = info->rate;
    float** pcm = nullptr;
    int section = 0;
    long n;
    while ((n = ov_read_float(&vf, &pcm, 4096, &section)) > 0)
        out->samples.insert(out->samples.end(), pcm[0], pcm[0] + n);
    ov_clear(&vf);
    return n == 0;
}

double Rms(const std::vector<float>& s, std::size_t from, std::size_t count) {
    double e = 0;
    for (std::size_t i = from; i < from + count; ++i) e += double(s[i]) * s[i];
    return std::sqrt(e / count);
}

struct Track {
    const char* file;
    int bars;
    double bpm;
    int openingBars;  // the breakdown (or riser) the track opens with and loops back to; 0: it opens in full
};

void PrintTo(const Track& t, std::ostream* os) { *os << t.file; }

std::size_t SamplesOf(const Track& t) {
    return static_cast<std::size_t>(std::llround(t.bars * 4 * 60 * 44100 / t.bpm));
}

class StageLoop : public ::testing::TestWithParam<Track> {};

TEST_P(StageLoop, LoopsCleanly) {
    const Track& track = GetParam();
    Decoded d;
    ASSERT_TRUE(Decode(track.file, &d));
    EXPECT_EQ(d.channels, 1);
    EXPECT_EQ(d.rate, 44100);
    // Whole bars, to the sample.
    ASSERT_EQ(d.samples.size(), SamplesOf(track));
    float peak = 0;
    double sum = 0;
    for (float v : d.samples) {
        peak = std::max(peak, std::fabs(v));
        sum += v;
    }
    EXPECT_LE(peak, 0.9f);
    EXPECT_GE(peak, 0.5f);  // scaled to 0.6 before encoding
    // No offset: the mean stays far below the quietest notes.
    EXPECT_LT(std::fabs(sum / d.samples.size()), 0.001);

    // The steps the music takes anyway: the 99.9th percentile of all sample-to-sample steps.
    std::vector<float> steps(d.samples.size() - 1);
    for (std::size_t i = 0; i + 1 < d.samples.size(); ++i) steps[i] = std::fabs(d.samples[i + 1] - d.samples[i]);
    const float largestStep = *std::max_element(steps.begin(), steps.end());
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 999 / 1000, steps.end());
    const float typicalStep = steps[steps.size() * 999 / 1000];
    // No click anywhere: a note or hit that starts or stops at full level jumps far beyond the music's steps.
    EXPECT_LE(largestStep, 4 * typicalStep);

    // The seam: the step from the last sample to the first is no larger than the music's steps, and it keeps the
    // slope the wave had (its change of slope is no larger either).
    const std::size_t n = d.samples.size();
    const float seamStep = d.samples.front() - d.samples[n - 1];
    EXPECT_LE(std::fabs(seamStep), typicalStep);
    const float seamBend = seamStep - (d.samples[n - 1] - d.samples[n - 2]);
    EXPECT_LE(std::fabs(seamBend), typicalStep);
    // Closer, against the wave right there: the seam's step and its change of slope stay within what the last and
    // the first 64 samples do (a loop cut without its tail drops the notes ringing at the end in one step).
    float localStep = 0, localBend = 0;
    for (std::size_t i : {n - 65, std::size_t{0}})
        for (std::size_t k = i; k < i + 63; ++k) {
            localStep = std::max(localStep, std::fabs(d.samples[k + 1] - d.samples[k]));
            localBend = std::max(localBend, std::fabs(d.samples[k + 2] - 2 * d.samples[k + 1] + d.samples[k]));
        }
    EXPECT_LE(std::fabs(seamStep), 1.5f * localStep);
    EXPECT_LE(std::fabs(seamBend), 2 * localBend);
    // And the start carries the sound of the end on (the folded tail): no gap of silence at the loop point.
    const std::size_t window = 44100 / 20;
    EXPECT_GT(Rms(d.samples, 0, window), 0.2 * Rms(d.samples, n - window, window));

    // The opening is a breakdown: quieter than the rest of the track.
    if (track.openingBars > 0) {
        const std::size_t opening = n * track.openingBars / track.bars;
        EXPECT_LT(Rms(d.samples, 0, opening), 0.8 * Rms(d.samples, opening, n - opening));
    }
}

// The stages' 80 s, 80 s, 82.3 s and 82.5 s, and the menu's 76.8 s.
INSTANTIATE_TEST_SUITE_P(Tracks, StageLoop,
                         ::testing::Values(Track{"stage_1.ogg", 40, 120, 4}, Track{"stage_2.ogg", 32, 96, 4},
                                           Track{"stage_3.ogg", 48, 140, 8}, Track{"stage_4.ogg", 44, 128, 4},
                                           Track{"menu.ogg", 32, 100, 0}),
                         [](const ::testing::TestParamInfo<Track>& info) {
                             const std::string file = info.param.file;
                             return file.substr(0, file.find('.'));
                         });

TEST(LogoSting, HitsAsTheFadeEndsAndThenFallsSilent) {
    Decoded d;
    ASSERT_TRUE(Decode("logo.ogg", &d));
    EXPECT_EQ(d.channels, 1);
    EXPECT_EQ(d.rate, 44100);
    ASSERT_EQ(d.samples.size(), 10u * 44100);
    float peak = 0;
    for (float v : d.samples) peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, 0.9f);
    EXPECT_GE(peak, 0.5f);
    // It starts from silence and swells.
    EXPECT_LT(Rms(d.samples, 0, 441), 0.01);
    // The loudest twentieth of a second is the hit at 2.8 s.
    const std::size_t window = 44100 / 20;
    std::size_t loudest = 0;
    double loudestRms = 0;
    for (std::size_t at = 0; at + window <= d.samples.size(); at += window / 4) {
        const double r = Rms(d.samples, at, window);
        if (r > loudestRms) {
            loudestRms = r;
            loudest = at;
        }
    }
    EXPECT_GE(loudest, 2.7 * 44100);
    EXPECT_LE(loudest, 2.9 * 44100);
    // Rung out by 4 s: what a finished track replays from the end of its buffer is silence.
    float after = 0;
    for (std::size_t i = 4 * 44100; i < d.samples.size(); ++i) after = std::max(after, std::fabs(d.samples[i]));
    EXPECT_LT(after, 0.002f);
}

}  // namespace
