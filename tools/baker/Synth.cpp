/*
 * Synthesises single-channel sounds as float samples and encodes them as WAV or Ogg Vorbis. Tone
 * fills a Signal from Oscillator, then the filters, envelopes and fades reshape it in place, and
 * Mix layers one signal onto another. Sequence runs that chain for each note of a text pattern.
 * Mixing works by sample index, so both signals need the same rate. Sums may pass 1 along the way,
 * since the encoders clamp only at the end; call Normalise first to avoid clipping.
 */
#include "tools/baker/Synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <ctime>

#include <vorbis/vorbisenc.h>

namespace baker {
namespace {
constexpr float kTwoPi = 6.28318530718f;

// The phase counts cycles from 0 to 1, not radians, and the waves span -1 to 1. Noise ignores the
// phase and advances the caller's state once per sample, so a seed fixes the whole sequence.
float Oscillator(Wave wave, float phase, std::uint32_t& noiseState) {
    switch (wave) {
    case Wave::Sine:
        return std::sin(kTwoPi * phase);
    case Wave::Square:
        return phase < 0.5f ? 1.0f : -1.0f;
    case Wave::Saw:
        return 2.0f * phase - 1.0f;
    case Wave::Triangle:
        // Rises from -1 at phase 0 to 1 at 0.5 and falls back again, crossing zero at 0.25 and
        // 0.75.
        return phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;
    case Wave::Noise:
        noiseState = noiseState * 1664525u + 1013904223u;
        // The upper 24 bits are used because the low bits of such a generator repeat after short
        // periods. Dividing by 2^23 gives 0 to just under 2, which is then shifted to centre on
        // zero.
        return static_cast<float>(noiseState >> 8) / 8388608.0f - 1.0f;
    }
    return 0;
}

void PutU16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutU32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    PutU16(b, static_cast<std::uint16_t>(v & 0xFFFF));
    PutU16(b, static_cast<std::uint16_t>(v >> 16));
}
void PutTag(std::vector<std::uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}
}  // namespace

Signal::Signal(float seconds, int sampleRate)
    : rate(sampleRate), samples(static_cast<std::size_t>(std::max(0.0f, seconds) * sampleRate), 0.0f) {}

void Signal::Mix(const Signal& other, float atSeconds, float gain) {
    // A negative start is moved to 0, since converting it to an unsigned index would be undefined.
    // At rate 1000, mixing 200 samples at 0.5 s into a signal of 600 fills 500 to 699 and grows it
    // to 700.
    const auto start = static_cast<std::size_t>(std::max(0.0f, atSeconds) * rate);
    if (samples.size() < start + other.samples.size()) samples.resize(start + other.samples.size(), 0.0f);
    for (std::size_t i = 0; i < other.samples.size(); ++i) samples[start + i] += other.samples[i] * gain;
}

void Signal::Gain(float g) {
    for (float& s : samples) s *= g;
}

void Signal::Normalise(float peak) {
    float m = 0;
    for (float s : samples) m = std::max(m, std::fabs(s));
    // Near silence is left as it is, which avoids dividing by zero. Quiet signals are raised as
    // well as loud ones lowered: a peak of 0.25 brought to 0.9 means a gain of 3.6.
    if (m > 1e-9f) Gain(peak / m);
}

float Signal::Peak() const {
    float m = 0;
    for (float s : samples) m = std::max(m, std::fabs(s));
    return m;
}

void Signal::LowPass(float cutoffHz) {
    // a is the share of the gap to the input that the output closes per sample. A cutoff of 1000
    // Hz at rate 44100 gives about 0.13; higher cutoffs bring it nearer 1, where the filter hardly
    // acts.
    const float a = 1.0f - std::exp(-kTwoPi * cutoffHz / rate);
    float y = 0;
    for (float& s : samples) s = y += a * (s - y);
}

void Signal::HighPass(float cutoffHz) {
    const float a = 1.0f - std::exp(-kTwoPi * cutoffHz / rate);
    float low = 0;
    for (float& s : samples) {
        // Tracks the low part just as LowPass does and subtracts it, leaving the fast changes.
        low += a * (s - low);
        s -= low;
    }
}

Signal Tone(Wave wave, float seconds, float f0, float f1, std::uint32_t seed, int rate) {
    Signal s(seconds, rate);
    float phase = 0;
    std::uint32_t noise = seed;
    const std::size_t n = s.samples.size();
    for (std::size_t i = 0; i < n; ++i) {
        const float t = n > 1 ? static_cast<float>(i) / (n - 1) : 0.0f;
        // The glide is even in pitch, not in hertz: from 220 to 880 it passes 440 halfway. Both
        // frequencies must be non-zero and of the same sign, even for a steady tone.
        const float f = f0 * std::pow(f1 / f0, t);
        s.samples[i] = Oscillator(wave, phase, noise);
        // Adding up the phase keeps the wave continuous while the frequency changes. At 441 Hz and
        // rate 44100 each step is 0.01, so a cycle lasts 100 samples. Wrapping keeps it in the
        // range Oscillator expects and stops float precision fading over long tones.
        phase += f / rate;
        phase -= std::floor(phase);
    }
    return s;
}

void ApplyEnvelope(Signal& s, float attack, float decay, float sustain, float release) {
    const float length = s.Seconds();
    for (std::size_t i = 0; i < s.samples.size(); ++i) {
        const float t = static_cast<float>(i) / s.rate;
        float e;
        // An attack or decay of 0 skips its branch, so neither divides by zero. With attack 0.1,
        // decay 0.2 and sustain 0.5, the level at 0.2 s is 0.75.
        if (t < attack)
            e = t / attack;
        else if (t < attack + decay)
            e = 1.0f - (1.0f - sustain) * (t - attack) / decay;
        else
            e = sustain;
        // The release is measured back from the end and multiplies whichever stage is active, so a
        // sound too short to reach its sustain still fades out.
        const float untilEnd = length - t;
        if (untilEnd < release) e *= std::max(0.0f, untilEnd / release);
        s.samples[i] *= e;
    }
}

void ApplyExpDecay(Signal& s, float steepness) {
    const std::size_t n = s.samples.size();
    for (std::size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / std::max<std::size_t>(n, 1);
        // An exponential never reaches zero, so the factor 1 - t brings the end down without a
        // click. As t is a fraction of the length, one steepness gives the same shape at any
        // duration.
        s.samples[i] *= std::exp(-steepness * t) * (1.0f - t);
    }
}

void FadeEdges(Signal& s, float seconds) {
    const std::size_t n = s.samples.size();
    // Limiting the fade to half the signal keeps the two ramps from overlapping. A fade of 0 skips
    // the loop and its division.
    const std::size_t fade = std::min(static_cast<std::size_t>(std::max(0.0f, seconds) * s.rate), n / 2);
    for (std::size_t i = 0; i < fade; ++i) {
        const float g = static_cast<float>(i) / fade;
        s.samples[i] *= g;
        s.samples[n - 1 - i] *= g;
    }
}

// Prepares a loop by folding the ringing end onto the start, so it carries on across the seam.
// With 1000 samples and a tail of 200, samples 800 to 999 are added to 0 to 199 and 800 remain. A
// tail covering the whole signal leaves it empty.
void WrapTail(Signal& s, float tailSeconds) {
    const std::size_t n = s.samples.size();
    const std::size_t tail = std::min(static_cast<std::size_t>(std::max(0.0f, tailSeconds) * s.rate), n);
    const std::size_t keep = n - tail;
    for (std::size_t i = 0; i < tail && i < keep; ++i) s.samples[i] += s.samples[keep + i];
    s.samples.resize(keep);
}

std::vector<std::uint8_t> EncodeWave16(const Signal& s, int channels) {
    std::vector<std::uint8_t> b;
    const auto dataBytes = static_cast<std::uint32_t>(s.samples.size() * 2 * channels);
    PutTag(b, "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36. A hundred samples in stereo are 400 data bytes, giving 436.
    PutU32(b, 36 + dataBytes);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    PutU32(b, 16);
    PutU16(b, 1);  // PCM
    PutU16(b, static_cast<std::uint16_t>(channels));
    PutU32(b, static_cast<std::uint32_t>(s.rate));
    PutU32(b, static_cast<std::uint32_t>(s.rate * 2 * channels));
    PutU16(b, static_cast<std::uint16_t>(2 * channels));
    PutU16(b, 16);
    PutTag(b, "data");
    PutU32(b, dataBytes);
    for (float v : s.samples) {
        // Clamping first keeps loud samples from wrapping to the opposite sign. The same value is
        // then written to each channel.
        const auto q = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        for (int c = 0; c < channels; ++c) PutU16(b, static_cast<std::uint16_t>(q));
    }
    return b;
}

std::vector<std::uint8_t> EncodeOggVorbis(const Signal& s, float quality) {
    std::vector<std::uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, s.rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x5C1B0u);  // fixed serial: identical input gives identical files
    auto writePage = [&](const ogg_page& page) {
        // The page points into memory owned by the stream, which later calls reuse, so its bytes
        // are copied at once.
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    // Flushing forces the three header packets out even if the page is not full, because Vorbis
    // audio has to begin on a fresh page.
    ogg_page page;
    while (ogg_stream_flush(&os, &page) != 0) writePage(page);

    constexpr std::size_t kChunk = 4096;
    std::size_t pos = 0;
    bool ended = false;
    while (!ended) {
        const std::size_t n = std::min(kChunk, s.samples.size() - pos);
        if (n == 0) {
            // Reporting zero samples tells the encoder that the input is over. It then marks its
            // last packet, and the page carrying that mark ends the loop; an empty signal comes
            // straight here.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            std::memcpy(buffer[0], s.samples.data() + pos, n * sizeof(float));
            // Clamping is done in the encoder's buffer, so the caller's signal stays unchanged.
            for (std::size_t i = 0; i < n; ++i) buffer[0][i] = std::clamp(buffer[0][i], -1.0f, 1.0f);
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            pos += n;
        }
        // The encoder collects samples until it has a full block, so one chunk may yield no blocks
        // or several.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) {
                    writePage(page);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
    }
    // Torn down in reverse order of setup: the block refers to the encoder state, which in turn
    // refers to vi, so vi goes last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

float NoteFrequency(const std::string& note) {
    if (note.size() < 2) return 0;
    // Counted in semitones from C, because the octave digit changes at C and not at A.
    static const int semitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(note[0])));
    if (letter < 'A' || letter > 'G') return 0;
    int n = semitone[letter - 'A'];
    std::size_t i = 1;
    if (note[i] == '#') {
        ++n;
        ++i;
    } else if (note[i] == 'b') {
        --n;
        ++i;
    }
    // Text that is not a note gives 0, which Sequence plays as a rest. Only one octave digit is
    // read.
    if (i >= note.size() || !std::isdigit(static_cast<unsigned char>(note[i]))) return 0;
    const int octave = note[i] - '0';
    // A4 gives 5 * 12 + 9 = 69, the reference at 440 Hz, and C4 gives 60, about 261.6 Hz.
    const int midi = (octave + 1) * 12 + n;
    return 440.0f * std::pow(2.0f, (midi - 69) / 12.0f);
}

// Notes are separated by white space and last one step, plus one for each trailing dash. In "C4--
// . E4" with 0.25 s steps, C4 sounds for 0.75 s, the dot rests for one step and E4 starts at 1.0 s
// after startSeconds.
void Sequence(Signal& out, const Instrument& inst, const std::string& notes, float stepSeconds, float startSeconds,
              std::uint32_t seed) {
    std::size_t step = 0;
    std::size_t p = 0;
    while (p < notes.size()) {
        while (p < notes.size() && std::isspace(static_cast<unsigned char>(notes[p]))) ++p;
        if (p >= notes.size()) break;
        std::size_t e = p;
        while (e < notes.size() && !std::isspace(static_cast<unsigned char>(notes[e]))) ++e;
        std::string token = notes.substr(p, e - p);
        p = e;
        std::size_t held = 1;
        while (!token.empty() && token.back() == '-') {
            ++held;
            token.pop_back();
        }
        const float f = NoteFrequency(token);
        if (f > 0) {
            const float length = held * stepSeconds;
            Signal voice = Tone(inst.wave, length, f, f, seed + static_cast<std::uint32_t>(step), out.rate);
            if (inst.detune != 0) {
                // Detune is in cents, 1200 to the octave, so 10 raises the second voice by about
                // 0.6 percent and the pair beats slowly. Halving the sum afterwards keeps it
                // within the level of a single voice.
                const float f2 = f * std::pow(2.0f, inst.detune / 1200.0f);
                voice.Mix(Tone(inst.wave, length, f2, f2, seed + 7, out.rate), 0, 1.0f);
                voice.Gain(0.5f);
            }
            if (inst.lowPassHz > 0) voice.LowPass(inst.lowPassHz);
            // The release may take at most half the note: a 0.2 s note with a release of 0.5 s
            // gets 0.1 s.
            ApplyEnvelope(voice, inst.attack, inst.decay, inst.sustain, std::min(inst.release, length * 0.5f));
            out.Mix(voice, startSeconds + step * stepSeconds, inst.gain);
        }
        // Rests advance the step as well, which keeps later notes on the beat.
        step += held;
    }
}

}  // namespace baker
