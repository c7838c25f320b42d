// Sound files made by the baker must be readable by the players: WAVE headers as PCM 16-bit, Ogg Vorbis
// decodable mono 44,100 Hz of the right length.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <vorbis/vorbisfile.h>

#include "tools/baker/Synth.h"

namespace {

std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

TEST(Synth, WaveFileHeaderDescribesPcm16) {
    baker::Signal s = baker::Tone(baker::Wave::Sine, 0.1f, 440, 440);
    ASSERT_EQ(s.samples.size(), 4410u);
    const auto wav = baker::EncodeWave16(s, 2);
    ASSERT_EQ(wav.size(), 44u + 4410 * 4);
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    EXPECT_EQ(U32At(wav, 4), wav.size() - 8);
    EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(wav[20] | (wav[21] << 8), 1);  // PCM
    EXPECT_EQ(wav[22] | (wav[23] << 8), 2);  // channels
    EXPECT_EQ(U32At(wav, 24), 44100u);
    EXPECT_EQ(U32At(wav, 28), 44100u * 4);    // bytes per second
    EXPECT_EQ(wav[34] | (wav[35] << 8), 16);  // bits
    EXPECT_EQ(std::memcmp(wav.data() + 36, "data", 4), 0);
    EXPECT_EQ(U32At(wav, 40), 4410u * 4);
}

TEST(Synth, ClippedSamplesSaturateInsteadOfWrapping) {
    baker::Signal s(0.0f);
    s.samples = {2.0f, -2.0f, 0.5f};
    const auto wav = baker::EncodeWave16(s);
    auto sample = [&](int i) {
        return static_cast<std::int16_t>(wav[44 + 2 * i] | (wav[45 + 2 * i] << 8));
    };
    EXPECT_EQ(sample(0), 32767);
    EXPECT_EQ(sample(1), -32767);
    EXPECT_NEAR(sample(2), 16384, 1);
}

struct MemoryFile {
    const std::vector<std::uint8_t>* bytes;
    std::size_t pos = 0;
};

std::size_t ReadMemory(void* out, std::size_t size, std::size_t count, void* source) {
    auto* f = static_cast<MemoryFile*>(source);
    const std::size_t n = std::min(size * count, f->bytes->size() - f->pos);
    std::memcpy(out, f->bytes->data() + f->pos, n);
    f->pos += n;
    return size ? n / size : 0;
}

TEST(Synth, OggVorbisDecodesToMonoOfTheSameLength) {
    baker::Signal s = baker::Tone(baker::Wave::Sine, 1.5f, 330, 660);
    s.Gain(0.5f);
    const auto ogg = baker::EncodeOggVorbis(s, 0.3f);
    ASSERT_FALSE(ogg.empty());
    MemoryFile file{&ogg};
    OggVorbis_File vf;
    ov_callbacks callbacks{ReadMemory, nullptr, nullptr, nullptr};
    ASSERT_EQ(ov_open_callbacks(&file, &vf, nullptr, 0, callbacks), 0);
    const vorbis_info* info = ov_info(&vf, -1);
    EXPECT_EQ(info->channels, 1);
    EXPECT_EQ(info->rate, 44100);
    std::vector<std::int16_t> decoded;
    char buffer[4096];
    int section = 0;
    long n;
    while ((n = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section)) > 0) {
        const auto* samples = reinterpret_cast<const std::int16_t*>(buffer);
        decoded.insert(decoded.end(), samples, samples + n / 2);
    }
    ov_clear(&vf);
    EXPECT_EQ(decoded.size(), s.samples.size());
    // The tone survives encoding: its loudness is about that of the source.
    double energy = 0;
    for (auto v : decoded) energy += (v / 32768.0) * (v / 32768.0);
    EXPECT_NEAR(std::sqrt(energy / decoded.size()), 0.5 / std::sqrt(2.0), 0.05);
}

TEST(Synth, NoteNamesAndSequencedLengths) {
    struct Case {
        const char* note;
        float hz;
    };
    const Case cases[] = {{"A4", 440.0f},   {"A3", 220.0f}, {"C4", 261.63f}, {"F#3", 185.0f},
                          {"Bb2", 116.54f}, {"H4", 0},      {"C", 0}};
    for (const Case& c : cases) EXPECT_NEAR(baker::NoteFrequency(c.note), c.hz, 0.02f) << c.note;

    baker::Signal out(0.0f);
    baker::Instrument inst;
    baker::Sequence(out, inst, "A4 . C5--", 0.1f);
    // The last note starts at step 2 and lasts 3 steps: the signal ends at 0.5 s.
    EXPECT_NEAR(out.Seconds(), 0.5f, 1.0f / 44100);
    // The rest at step 1 is silent apart from the first note's release.
    float restPeak = 0;
    for (std::size_t i = 4410 + 2205; i < 8820; ++i) restPeak = std::max(restPeak, std::fabs(out.samples[i]));
    EXPECT_EQ(restPeak, 0.0f);
}

TEST(Synth, EdgeFadesStartAndEndAtSilence) {
    baker::Signal s(0.1f);
    std::fill(s.samples.begin(), s.samples.end(), 1.0f);
    baker::FadeEdges(s, 0.003f);
    const std::size_t n = s.samples.size(), fade = 132;
    EXPECT_EQ(s.samples[0], 0.0f);
    EXPECT_EQ(s.samples[n - 1], 0.0f);
    EXPECT_NEAR(s.samples[fade / 2], 0.5f, 0.01f);
    EXPECT_NEAR(s.samples[n - 1 - fade / 2], 0.5f, 0.01f);
    EXPECT_EQ(s.samples[fade], 1.0f);
    EXPECT_EQ(s.samples[n - 1 - fade], 1.0f);

    // A signal shorter than both fades is faded over its halves, never past its own length.
    baker::Signal shortOne(0.0f);
    shortOne.samples.assign(10, 1.0f);
    baker::FadeEdges(shortOne, 0.003f);
    EXPECT_EQ(shortOne.samples.front(), 0.0f);
    EXPECT_EQ(shortOne.samples.back(), 0.0f);
    EXPECT_NEAR(shortOne.samples[4], 0.8f, 1e-6f);
    EXPECT_NEAR(shortOne.samples[5], 0.8f, 1e-6f);
    baker::Signal empty(0.0f);
    baker::FadeEdges(empty, 0.003f);
    EXPECT_TRUE(empty.samples.empty());
}

TEST(Synth, WrappedTailLandsOnTheStart) {
    baker::Signal s(0.0f, 10);
    s.samples = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    baker::WrapTail(s, 0.3f);  // 3 samples at 10 Hz
    const std::vector<float> expected = {9, 11, 13, 4, 5, 6, 7};
    EXPECT_EQ(s.samples, expected);
    EXPECT_NEAR(s.Peak(), 13.0f, 0);

    // A tail longer than the signal leaves nothing to loop.
    baker::Signal tiny(0.0f, 10);
    tiny.samples = {1, 2};
    baker::WrapTail(tiny, 1.0f);
    EXPECT_TRUE(tiny.samples.empty());
}

}  // namespace
