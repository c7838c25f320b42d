// The block mixer against a plain per-sample mixer of the same algorithm: for many random voices
// (formats, rates, volumes, pans, 3D positions, loop flags, cursors) and block sizes, the 16-bit
// output, every cursor and every playing flag must be the same bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "platform/dsound/DsoundInternal.h"
#include "platform/dsound/MixKernels.h"

namespace {

using dsound::Voice;

// ---- The reference: one output sample at a time ----

constexpr std::uint64_t kOne = std::uint64_t{1} << 32;

// Reads one sample scaled to the range -1 to 1. The index counts samples, not frames, and is not
// checked, so the caller must stay below frames * channels. Unsigned 8-bit data is centred first:
// 0x00 gives -1, 0x80 gives 0 and 0xFF gives 127/128.
float ReferenceSample(const Voice& v, std::size_t index) {
    const std::uint8_t* data = v.samples->data();
    if (v.format.wBitsPerSample == 8) return (static_cast<int>(data[index]) - 128) * (1.0f / 128.0f);
    std::int16_t s;
    // The samples are stored as bytes, so the 16-bit value is copied out instead of being read
    // through a cast pointer.
    std::memcpy(&s, data + index * 2, 2);
    return s * (1.0f / 32768.0f);
}

void ReferenceSegment(const Voice& v, std::uint64_t position, std::uint64_t step, DWORD count, DWORD wrapFrame,
                      float gl, float gr, float* accum) {
    const bool stereo = v.format.nChannels == 2;
    // Interpolation is left out only when the step is exactly one frame and the start has no
    // fraction. The fraction then stays zero for the whole segment.
    const bool copy = step == kOne && (position & 0xFFFFFFFFu) == 0;
    for (DWORD i = 0; i < count; ++i, position += step) {
        const std::size_t k = static_cast<std::size_t>(position >> 32);
        if (copy) {
            if (!stereo) {
                const float s = ReferenceSample(v, k);
                accum[2 * i] += gl * s;
                accum[2 * i + 1] += gr * s;
            } else {
                accum[2 * i] += gl * ReferenceSample(v, 2 * k);
                accum[2 * i + 1] += gr * ReferenceSample(v, 2 * k + 1);
            }
            continue;
        }
        // The last frame has no right neighbour, so the caller's wrap frame stands in. At position
        // 499.5 of 500 frames a looping voice blends frame 499 with frame 0, and a voice that ends
        // blends it with itself.
        const std::size_t k1 = k + 1 < v.frames ? k + 1 : wrapFrame;
        // The low 32 bits as a share of one frame: 0x80000000 becomes 0.5.
        const float t = static_cast<float>(position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        if (!stereo) {
            const float a = ReferenceSample(v, k);
            const float s = a + (ReferenceSample(v, k1) - a) * t;
            accum[2 * i] += gl * s;
            accum[2 * i + 1] += gr * s;
        } else {
            const float a = ReferenceSample(v, 2 * k);
            const float b = ReferenceSample(v, 2 * k + 1);
            // The order of these float operations is part of the reference. Regrouping them can
            // change the rounding, and the results are compared exactly.
            accum[2 * i] += gl * (a + (ReferenceSample(v, 2 * k1) - a) * t);
            accum[2 * i + 1] += gr * (b + (ReferenceSample(v, 2 * k1 + 1) - b) * t);
        }
    }
}

// The voice loop of the mixer (split where the buffer ends, wrap or stop), without notifications.
void ReferenceVoice(Voice& v, const dsound::Listener3D& listener, float* accum, DWORD frames, DWORD outRate) {
    // A zero output rate has to leave here, because the step below divides by it.
    if (!v.playing || v.lost || v.frames == 0 || outRate == 0) return;
    float gl, gr;
    // The gains come from dsound::VoiceGains and are not worked out a second time, so this
    // reference is independent in stepping, interpolation and clipping, not in the gain formula.
    dsound::VoiceGains(v, listener, &gl, &gr);
    // The rate is widened before the shift so that no bits are lost: 22050 Hz played at 44100 Hz
    // gives 0x80000000, half a frame per output frame.
    const std::uint64_t step = (static_cast<std::uint64_t>(v.Rate()) << 32) / outRate;
    const std::uint64_t total = static_cast<std::uint64_t>(v.frames) << 32;
    if (step == 0) return;
    // A silent voice skips the sample work but still advances, so it loops or stops at the same
    // moment as an audible one.
    const bool silent = gl == 0.0f && gr == 0.0f;
    DWORD done = 0;
    while (done < frames) {
        // Rounded up, this is the number of output frames that start before the end. With 4
        // frames, position 2.25 and step 0.5 it is 4: positions 2.25, 2.75, 3.25 and 3.75.
        const std::uint64_t untilEnd = (total - v.position + step - 1) / step;
        const DWORD count = static_cast<DWORD>(std::min<std::uint64_t>(frames - done, untilEnd));
        const DWORD wrapFrame = v.looping ? 0 : v.frames - 1;
        if (!silent) ReferenceSegment(v, v.position, step, count, wrapFrame, gl, gr, accum + 2 * done);
        v.position += static_cast<std::uint64_t>(count) * step;
        done += count;
        if (v.position >= total) {
            if (!v.looping) {
                // An unlooped voice rewinds and stops. The rest of the accumulator is left as it
                // was, so the voice adds nothing after its end.
                v.position = 0;
                v.playing = false;
                return;
            }
            // The overshoot is kept, so 4.25 in a 4-frame loop goes on at 0.25. If a step is
            // longer than the whole buffer, the position can still be past the end; the next
            // passes then get a count of 0 and take off one turn each until it is inside.
            v.position -= total;
        }
    }
}

// Scales to 16 bits and limits the value before converting it, so infinities and huge values never
// reach lrint. 1.0 becomes 32768 and is held at 32767, while -1.0 fits exactly. In the default
// rounding mode halves go to the even neighbour.
std::int16_t ReferenceClip(float x) {
    const float v = x * 32768.0f;
    if (v >= 32767.0f) return 32767;
    if (v <= -32768.0f) return -32768;
    return static_cast<std::int16_t>(std::lrint(v));
}

void ReferenceMix(std::vector<Voice>& voices, const dsound::Listener3D& listener, std::int16_t* out, DWORD frames,
                  DWORD rate, WORD channels) {
    std::vector<float> accum(static_cast<std::size_t>(frames) * 2, 0.0f);
    // Voices are added in list order before anything is clipped. Float addition depends on its
    // order, so the voices must stand in the same order in both mixers.
    for (Voice& v : voices) ReferenceVoice(v, listener, accum.data(), frames, rate);
    for (DWORD i = 0; i < frames; ++i) {
        if (channels == 2) {
            out[2 * i] = ReferenceClip(accum[2 * i]);
            out[2 * i + 1] = ReferenceClip(accum[2 * i + 1]);
        } else {
            // The accumulator is always stereo; mono output is the average of its two sides, taken
            // before clipping.
            out[i] = ReferenceClip(0.5f * (accum[2 * i] + accum[2 * i + 1]));
        }
    }
}

// ---- Random voices ----

class RandomVoices {
public:
    // A fixed seed repeats the same sequence of draws, so a failing trial can be run again.
    // Adding, removing or reordering a draw changes every voice generated after it.
    explicit RandomVoices(std::uint32_t seed) : random(seed) {}

    // Both ends are included, so an index into an array of n entries is drawn with Int(0, n - 1).
    int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    float Float(float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); }

    DWORD OutputRate() {
        static const DWORD rates[] = {44100, 44100, 22050, 48000, 11025, 8000, 96000, 192000};
        // One draw in five is an arbitrary rate; the others come from the table, where 44100
        // stands twice to make it more frequent.
        return Int(0, 4) == 0 ? static_cast<DWORD>(Int(8000, 192000)) : rates[Int(0, 7)];
    }

    Voice Make(DWORD outRate) {
        Voice v;
        v.format.wFormatTag = WAVE_FORMAT_PCM;
        v.format.nChannels = static_cast<WORD>(Int(1, 2));
        v.format.wBitsPerSample = Int(0, 1) ? 16 : 8;
        v.format.nBlockAlign = static_cast<WORD>(v.format.nChannels * v.format.wBitsPerSample / 8);
        // Mostly the output rate (the copying path), else its half or double, else anything.
        const DWORD rates[] = {outRate, outRate, outRate / 2, outRate * 2, static_cast<DWORD>(Int(100, 200000))};
        // Doubling an output rate of 192000 gives 384000, above the DirectSound maximum, so the
        // choice is brought back into the permitted range.
        v.format.nSamplesPerSec = std::clamp<DWORD>(rates[Int(0, 4)], DSBFREQUENCY_MIN, DSBFREQUENCY_MAX);
        v.frequency = Int(0, 5) == 0 ? static_cast<DWORD>(Int(100, 200000)) : 0;
        // Buffers of a few frames put the end, the wrap and the missing neighbour many times into
        // one block; the long ones may run through several blocks without reaching an end.
        const int sizes[] = {1, 2, 3, 7, Int(1, 64), Int(1, 5000), Int(1000, 40000)};
        v.frames = static_cast<DWORD>(sizes[Int(0, 6)]);
        v.bytes = v.frames * v.format.nBlockAlign;
        auto bytes = std::make_shared<std::vector<std::uint8_t>>(v.bytes);
        // Noise, or full scale now and then, so that the sum clips.
        const bool loud = Int(0, 3) == 0;
        const bool wide = v.format.wBitsPerSample == 16;
        for (std::size_t i = 0; i < bytes->size(); ++i) {
            const bool high = Int(0, 1) != 0;
            // 8-bit: 0x00 or 0xFF; 16-bit: 0x8000 or 0x7FFF (little-endian).
            const int full = !wide ? (high ? 0xFF : 0x00) : (i & 1) ? (high ? 0x7F : 0x80) : (high ? 0xFF : 0x00);
            (*bytes)[i] = static_cast<std::uint8_t>(loud ? full : Int(0, 255));
        }
        v.samples = std::move(bytes);
        v.flags = 0;
        // Volume and pan get values below whether or not their flags are set, so settings without
        // the matching control flag are tested too.
        if (Int(0, 3) != 0) v.flags |= DSBCAPS_CTRLVOLUME;
        if (Int(0, 3) != 0) v.flags |= DSBCAPS_CTRLPAN;
        if (Int(0, 4) == 0) v.flags |= DSBCAPS_CTRL3D;
        const LONG volumes[] = {0, DSBVOLUME_MIN, static_cast<LONG>(Int(-10000, 0)), static_cast<LONG>(Int(-2000, 0))};
        v.volume = volumes[Int(0, 3)];
        const LONG pans[] = {0, DSBPAN_LEFT, DSBPAN_RIGHT, static_cast<LONG>(Int(-10000, 10000))};
        v.pan = pans[Int(0, 3)];
        DS3DBUFFER& p = v.spatial.current;
        // The values 0 to 2 are the normal, head-relative and disabled 3D modes.
        p.dwMode = static_cast<DWORD>(Int(0, 2));
        p.vPosition = {Float(-50, 50), Float(-50, 50), Float(-50, 50)};
        // The two ranges meet at 5, so the minimum distance does not exceed the maximum.
        p.flMinDistance = Float(0.1f, 5.0f);
        p.flMaxDistance = Float(5.0f, 100.0f);
        v.looping = Int(0, 2) != 0;
        v.playing = true;
        // Every size above is at least 1, so this range is never empty and the voice starts inside
        // its buffer.
        const std::uint64_t frame = static_cast<std::uint64_t>(Int(0, static_cast<int>(v.frames) - 1));
        // The generator yields 32 bits, which fill the fraction without spilling into the frame
        // number. Half of the voices start on a whole frame, as the copying path needs.
        const std::uint64_t fraction = Int(0, 1) ? 0 : static_cast<std::uint64_t>(random());
        v.position = (frame << 32) | fraction;
        return v;
    }

private:
    std::mt19937 random;
};

TEST(MixerTest, BlockMixerMatchesThePerSampleMixerBitForBit) {
    RandomVoices make(20240611);
    for (int trial = 0; trial < 300; ++trial) {
        const DWORD rate = make.OutputRate();
        const WORD channels = static_cast<WORD>(make.Int(0, 3) == 0 ? 1 : 2);
        std::vector<Voice> expected;
        const int count = make.Int(1, 12);
        for (int i = 0; i < count; ++i) expected.push_back(make.Make(rate));
        // Both sets start from identical cursors and flags and are then advanced separately, one
        // by each mixer.
        std::vector<Voice> actual = expected;  // the samples are shared; only the mixer reads them

        dsound::DeviceState device;
        device.listener.current.vPosition = {make.Float(-10, 10), 0.0f, make.Float(-10, 10)};
        // The device holds pointers into the vector, so `actual` must not grow or be reassigned
        // after this.
        for (Voice& v : actual) device.voices.push_back(&v);
        // Each block continues from the state the last one left, so a cursor error also shows up
        // in later output.
        for (int block = 0; block < 4; ++block) {
            // The fixed sizes lie on and next to 4 and 256, so blocks with and without a remainder
            // are both tried.
            const int sizes[] = {1, 3, 4, 5, 8, 255, 256, 257, 1024, make.Int(1, 6000)};
            const DWORD frames = static_cast<DWORD>(sizes[make.Int(0, 9)]);
            SCOPED_TRACE(testing::Message() << "trial " << trial << " block " << block << ": " << count << " voices, "
                                            << frames << " frames at " << rate << " Hz, " << channels << " channels");
            // The two outputs start with different fill values, so a sample that one or both
            // mixers leave unwritten shows up as a mismatch.
            std::vector<std::int16_t> want(static_cast<std::size_t>(frames) * channels, 0x5555);
            std::vector<std::int16_t> got(want.size(), 0x2AAA);
            ReferenceMix(expected, device.listener, want.data(), frames, rate, channels);
            device.MixLocked(got.data(), frames, rate, channels);
            // A mismatch ends the test at once, since the following blocks would start from states
            // that already differ.
            ASSERT_EQ(got, want);
            for (std::size_t i = 0; i < actual.size(); ++i) {
                ASSERT_EQ(actual[i].position, expected[i].position) << "voice " << i;
                ASSERT_EQ(actual[i].playing, expected[i].playing) << "voice " << i;
            }
        }
    }
}

TEST(MixerTest, ClippingMatchesThePerSampleConversion) {
    // Infinities must end at the limits, like any other value out of range. Among the halfway
    // inputs, 0.5 gives 0, 1.5 and 2.5 both give 2, and 32766.5 gives 32766.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Around full scale, halfway points (rounded to even), and values that are not numbers.
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 1.0f,
                                 -1.0f,
                                 32767.0f / 32768.0f,
                                 32766.5f / 32768.0f,
                                 32766.4f / 32768.0f,
                                 -32767.5f / 32768.0f,
                                 0.5f / 32768.0f,
                                 1.5f / 32768.0f,
                                 2.5f / 32768.0f,
                                 -0.5f / 32768.0f,
                                 -2.5f / 32768.0f,
                                 1.25f,
                                 -3.0f,
                                 inf,
                                 -inf,
                                 nan,
                                 1e30f,
                                 -1e30f};
    std::mt19937 random(7);
    // Past 1 on both sides, so some of the random samples clip as well.
    std::uniform_real_distribution<float> any(-1.2f, 1.2f);
    while (values.size() < 4 * 64 + 6) values.push_back(any(random));  // not a multiple of the vector width
    for (WORD channels : {WORD{1}, WORD{2}}) {
        SCOPED_TRACE(testing::Message() << channels << " channels");
        // 262 values make 131 stereo frames, an odd number, so the mono pass also ends with a
        // remainder.
        const DWORD frames = static_cast<DWORD>(values.size() / 2);
        std::vector<std::int16_t> got(static_cast<std::size_t>(frames) * channels, 0x1234);
        dsound::ClipToPcm16(values.data(), frames, channels, got.data());
        for (DWORD i = 0; i < frames; ++i) {
            if (channels == 2) {
                EXPECT_EQ(got[2 * i], ReferenceClip(values[2 * i])) << "sample " << 2 * i;
                EXPECT_EQ(got[2 * i + 1], ReferenceClip(values[2 * i + 1])) << "sample " << 2 * i + 1;
            } else {
                // The average comes first and the clipping second: the pair 1e30 and -1e30 gives
                // 0, although each value alone would clip.
                EXPECT_EQ(got[i], ReferenceClip(0.5f * (values[2 * i] + values[2 * i + 1]))) << "frame " << i;
            }
        }
    }
}

}  // namespace
