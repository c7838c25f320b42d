#include "platform/dsound/MixKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dsound {

namespace {

constexpr std::uint64_t kOne = std::uint64_t{1} << 32;
constexpr float kInv8 = 1.0f / 128.0f;
constexpr float kInv16 = 1.0f / 32768.0f;
constexpr float kInvFraction = 1.0f / 4294967296.0f;
// Resampling converts the source frames that one block of output frames reads to float first.
constexpr DWORD kBlockFrames = 256;    // output frames per block, at most
constexpr DWORD kSourceFrames = 1024;  // source frames converted per block, at most (one extra included)

// The fraction of a 32.32 cursor as the interpolation weight: its low 32 bits x 2^-32, rounded to
// float once (as a plain conversion of the 32-bit value would be).
float Weight(std::uint64_t position) { return static_cast<float>(position & 0xFFFFFFFFu) * kInvFraction; }

struct Pcm8 {
    static float Get(const std::uint8_t* data, std::size_t index) {
        return (static_cast<int>(data[index]) - 128) * kInv8;
    }
#if defined(__SSE2__)
    // Samples index to index + 7 as floats.
    static void Get8(const std::uint8_t* data, std::size_t index, __m128* low, __m128* high) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i bias = _mm_set1_epi32(128);
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(data + index));
        const __m128i words = _mm_unpacklo_epi8(bytes, zero);
        const __m128i a = _mm_sub_epi32(_mm_unpacklo_epi16(words, zero), bias);
        const __m128i b = _mm_sub_epi32(_mm_unpackhi_epi16(words, zero), bias);
        *low = _mm_mul_ps(_mm_cvtepi32_ps(a), _mm_set1_ps(kInv8));
        *high = _mm_mul_ps(_mm_cvtepi32_ps(b), _mm_set1_ps(kInv8));
    }
#endif
};

struct Pcm16 {
    static float Get(const std::uint8_t* data, std::size_t index) {
        std::int16_t s;
        std::memcpy(&s, data + index * 2, 2);
        return s * kInv16;
    }
#if defined(__SSE2__)
    static void Get8(const std::uint8_t* data, std::size_t index, __m128* low, __m128* high) {
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + index * 2));
        // Each word into the top half of a 32-bit lane, then shifted down with its sign.
        const __m128i a = _mm_srai_epi32(_mm_unpacklo_epi16(words, words), 16);
        const __m128i b = _mm_srai_epi32(_mm_unpackhi_epi16(words, words), 16);
        *low = _mm_mul_ps(_mm_cvtepi32_ps(a), _mm_set1_ps(kInv16));
        *high = _mm_mul_ps(_mm_cvtepi32_ps(b), _mm_set1_ps(kInv16));
    }
#endif
};

#if defined(__SSE2__)
// Weights of four cursors from the low 32 bits of each: the upper and lower 16 bits convert
// exactly, and their scaled sum rounds once, which gives the same float as Weight.
__m128 Weights4(__m128i fractions) {
    const __m128 high = _mm_cvtepi32_ps(_mm_srli_epi32(fractions, 16));
    const __m128 low = _mm_cvtepi32_ps(_mm_and_si128(fractions, _mm_set1_epi32(0xFFFF)));
    return _mm_add_ps(_mm_mul_ps(high, _mm_set1_ps(1.0f / 65536.0f)), _mm_mul_ps(low, _mm_set1_ps(kInvFraction)));
}

// accum[0..3] += gains x samples.
void Accumulate4(float* accum, __m128 gains, __m128 samples) {
    _mm_storeu_ps(accum, _mm_add_ps(_mm_loadu_ps(accum), _mm_mul_ps(gains, samples)));
}
#endif

// Samples first to first + count - 1 as floats.
template <class Sample>
void ToFloat(const std::uint8_t* data, std::size_t first, std::size_t count, float* out) {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= count; i += 8) {
        __m128 low, high;
        Sample::Get8(data, first + i, &low, &high);
        _mm_storeu_ps(out + i, low);
        _mm_storeu_ps(out + i + 4, high);
    }
#endif
    for (; i < count; ++i) out[i] = Sample::Get(data, first + i);
}

// The voice at the output rate with its cursor on a whole frame: sample for sample.
template <class Sample, int Channels>
void CopyMix(const std::uint8_t* data, std::size_t frame, DWORD count, float gl, float gr, float* accum) {
    DWORD i = 0;
#if defined(__SSE2__)
    const __m128 gains = _mm_setr_ps(gl, gr, gl, gr);
    if constexpr (Channels == 2) {
        for (; i + 4 <= count; i += 4) {
            __m128 low, high;
            Sample::Get8(data, 2 * (frame + i), &low, &high);
            Accumulate4(accum + 2 * i, gains, low);
            Accumulate4(accum + 2 * i + 4, gains, high);
        }
    } else {
        for (; i + 8 <= count; i += 8) {
            __m128 low, high;
            Sample::Get8(data, frame + i, &low, &high);
            Accumulate4(accum + 2 * i, gains, _mm_unpacklo_ps(low, low));
            Accumulate4(accum + 2 * i + 4, gains, _mm_unpackhi_ps(low, low));
            Accumulate4(accum + 2 * i + 8, gains, _mm_unpacklo_ps(high, high));
            Accumulate4(accum + 2 * i + 12, gains, _mm_unpackhi_ps(high, high));
        }
    }
#endif
    for (std::size_t k = frame + i; i < count; ++i, ++k) {
        if constexpr (Channels == 1) {
            const float s = Sample::Get(data, k);
            accum[2 * i] += gl * s;
            accum[2 * i + 1] += gr * s;
        } else {
            accum[2 * i] += gl * Sample::Get(data, 2 * k);
            accum[2 * i + 1] += gr * Sample::Get(data, 2 * k + 1);
        }
    }
}

// Interpolates `count` output frames from converted source frames (`source` holds the frame at
// the cursor's whole part, then every later one the block reaches, then one more); `fraction` is
// the cursor's offset from the first of them, below one frame.
template <int Channels>
void InterpolateBlock(const float* source, std::uint64_t fraction, std::uint64_t step, DWORD count, float gl, float gr,
                      float* accum) {
    std::uint64_t at = fraction;
    DWORD i = 0;
#if defined(__SSE2__)
    const __m128 gains = _mm_setr_ps(gl, gr, gl, gr);
    const auto stepLow = static_cast<std::uint32_t>(step);
    const auto first = static_cast<std::uint32_t>(fraction);
    __m128i fractions = _mm_setr_epi32(static_cast<int>(first), static_cast<int>(first + stepLow),
                                       static_cast<int>(first + 2 * stepLow), static_cast<int>(first + 3 * stepLow));
    const __m128i advance = _mm_set1_epi32(static_cast<int>(4 * stepLow));
    for (; i + 4 <= count; i += 4) {
        const __m128 t = Weights4(fractions);
        fractions = _mm_add_epi32(fractions, advance);
        const std::size_t k0 = static_cast<std::size_t>(at >> 32);
        const std::size_t k1 = static_cast<std::size_t>((at + step) >> 32);
        const std::size_t k2 = static_cast<std::size_t>((at + 2 * step) >> 32);
        const std::size_t k3 = static_cast<std::size_t>((at + 3 * step) >> 32);
        at += 4 * step;
        if constexpr (Channels == 2) {
            // Each load holds one frame and the next: left, right, next left, next right.
            const __m128 f0 = _mm_loadu_ps(source + 2 * k0);
            const __m128 f1 = _mm_loadu_ps(source + 2 * k1);
            const __m128 f2 = _mm_loadu_ps(source + 2 * k2);
            const __m128 f3 = _mm_loadu_ps(source + 2 * k3);
            const __m128 a01 = _mm_shuffle_ps(f0, f1, _MM_SHUFFLE(1, 0, 1, 0));
            const __m128 b01 = _mm_shuffle_ps(f0, f1, _MM_SHUFFLE(3, 2, 3, 2));
            const __m128 a23 = _mm_shuffle_ps(f2, f3, _MM_SHUFFLE(1, 0, 1, 0));
            const __m128 b23 = _mm_shuffle_ps(f2, f3, _MM_SHUFFLE(3, 2, 3, 2));
            const __m128 t01 = _mm_unpacklo_ps(t, t);
            const __m128 t23 = _mm_unpackhi_ps(t, t);
            Accumulate4(accum + 2 * i, gains, _mm_add_ps(a01, _mm_mul_ps(_mm_sub_ps(b01, a01), t01)));
            Accumulate4(accum + 2 * i + 4, gains, _mm_add_ps(a23, _mm_mul_ps(_mm_sub_ps(b23, a23), t23)));
        } else {
            // Each load holds one sample and the next.
            auto pair = [source](std::size_t k) {
                return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + k));
            };
            const __m128 p01 = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(k0), pair(k1)));
            const __m128 p23 = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(k2), pair(k3)));
            const __m128 a = _mm_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0));
            const __m128 b = _mm_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1));
            const __m128 s = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), t));
            Accumulate4(accum + 2 * i, gains, _mm_unpacklo_ps(s, s));
            Accumulate4(accum + 2 * i + 4, gains, _mm_unpackhi_ps(s, s));
        }
    }
#endif
    for (; i < count; ++i, at += step) {
        const std::size_t k = static_cast<std::size_t>(at >> 32);
        const float t = Weight(at);
        if constexpr (Channels == 1) {
            const float a = source[k];
            const float s = a + (source[k + 1] - a) * t;
            accum[2 * i] += gl * s;
            accum[2 * i + 1] += gr * s;
        } else {
            const float a = source[2 * k];
            const float b = source[2 * k + 1];
            accum[2 * i] += gl * (a + (source[2 * k + 2] - a) * t);
            accum[2 * i + 1] += gr * (b + (source[2 * k + 3] - b) * t);
        }
    }
}

template <class Sample, int Channels>
void MixSegment(const std::uint8_t* data, DWORD frames, std::uint64_t position, std::uint64_t step, DWORD count,
                DWORD wrapFrame, float gl, float gr, float* accum) {
    if (step == kOne && (position & 0xFFFFFFFFu) == 0) {
        CopyMix<Sample, Channels>(data, static_cast<std::size_t>(position >> 32), count, gl, gr, accum);
        return;
    }
    float source[kSourceFrames * Channels];
    while (count > 0) {
        const std::uint64_t fraction = position & 0xFFFFFFFFu;
        // As many output frames as fit in the block and read at most kSourceFrames source frames.
        const std::uint64_t reach = ((static_cast<std::uint64_t>(kSourceFrames - 1) << 32) - 1 - fraction) / step;
        const DWORD n = static_cast<DWORD>(std::min<std::uint64_t>({count, kBlockFrames, reach + 1}));
        const std::size_t first = static_cast<std::size_t>(position >> 32);
        const std::size_t last = static_cast<std::size_t>((position + (n - 1) * step) >> 32);  // below frames
        const std::size_t span = last - first + 1;
        ToFloat<Sample>(data, first * Channels, span * Channels, source);
        // The frame after the last one read: the next in the buffer, or the wrap frame at its end.
        const std::size_t after = last + 1 < frames ? last + 1 : wrapFrame;
        ToFloat<Sample>(data, after * Channels, Channels, source + span * Channels);
        InterpolateBlock<Channels>(source, fraction, step, n, gl, gr, accum);
        position += static_cast<std::uint64_t>(n) * step;
        accum += 2 * static_cast<std::size_t>(n);
        count -= n;
    }
}

std::int16_t Clip(float x) {
    const float v = x * 32768.0f;
    if (v >= 32767.0f) return 32767;
    if (v <= -32768.0f) return -32768;
    return static_cast<std::int16_t>(std::lrint(v));
}

#if defined(__SSE2__)
// Eight scaled samples to 16 bits: NaN to 0, clamped to the 16-bit range, rounded to nearest
// (the processor's rounding, as lrint uses).
void Clip8(__m128 a, __m128 b, std::int16_t* out) {
    const __m128 scale = _mm_set1_ps(32768.0f);
    const __m128 lowest = _mm_set1_ps(-32768.0f);
    const __m128 highest = _mm_set1_ps(32767.0f);
    a = _mm_mul_ps(a, scale);
    b = _mm_mul_ps(b, scale);
    a = _mm_and_ps(a, _mm_cmpord_ps(a, a));
    b = _mm_and_ps(b, _mm_cmpord_ps(b, b));
    a = _mm_min_ps(_mm_max_ps(a, lowest), highest);
    b = _mm_min_ps(_mm_max_ps(b, lowest), highest);
    const __m128i words = _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), words);
}
#endif

}  // namespace

SegmentMixer SegmentMixerFor(WORD channels, WORD bitsPerSample) {
    const bool wide = bitsPerSample == 16;
    if (channels == 1) return wide ? &MixSegment<Pcm16, 1> : &MixSegment<Pcm8, 1>;
    return wide ? &MixSegment<Pcm16, 2> : &MixSegment<Pcm8, 2>;
}

void ClipToPcm16(const float* accum, DWORD frames, WORD channels, std::int16_t* out) {
    std::size_t i = 0;
    if (channels == 2) {
        const std::size_t samples = static_cast<std::size_t>(frames) * 2;
#if defined(__SSE2__)
        for (; i + 8 <= samples; i += 8) Clip8(_mm_loadu_ps(accum + i), _mm_loadu_ps(accum + i + 4), out + i);
#endif
        for (; i < samples; ++i) out[i] = Clip(accum[i]);
        return;
    }
#if defined(__SSE2__)
    const __m128 half = _mm_set1_ps(0.5f);
    for (; i + 8 <= frames; i += 8) {
        const float* at = accum + 2 * i;
        __m128 mean[2];
        for (int h = 0; h < 2; ++h) {
            const __m128 p = _mm_loadu_ps(at + 8 * h);
            const __m128 q = _mm_loadu_ps(at + 8 * h + 4);
            const __m128 left = _mm_shuffle_ps(p, q, _MM_SHUFFLE(2, 0, 2, 0));
            const __m128 right = _mm_shuffle_ps(p, q, _MM_SHUFFLE(3, 1, 3, 1));
            mean[h] = _mm_mul_ps(half, _mm_add_ps(left, right));
        }
        Clip8(mean[0], mean[1], out + i);
    }
#endif
    for (; i < frames; ++i) out[i] = Clip(0.5f * (accum[2 * i] + accum[2 * i + 1]));
}

}  // namespace dsound
