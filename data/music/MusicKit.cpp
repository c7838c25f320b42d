/*
 * Turns note strings into sequenced voices, renders drum hits, and closes a finished mix into a
 * loop. Functions that parse note strings share EachToken, so dashes and rests count alike in all
 * of them; the builders end each token with a space, so bars can be joined with +=. Voice
 * functions only fill in an Instrument, while drum functions return a rendered Signal for the
 * track to mix in at its own times. A looping track calls CloseLoop once every voice is in, then
 * EncodeTrack.
 */
#include "data/music/MusicKit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

namespace music {

namespace {

constexpr float kPi = 3.14159265f;

// Splits a note string into its tokens with their held steps ("E4--" -> "E4", 3).
template <typename Fn>
void EachToken(const std::string& notes, Fn fn) {
    std::istringstream in(notes);
    std::string token;
    while (in >> token) {
        int held = 1;
        // The size check leaves a lone "-" as a token, which CountSteps then rejects, rather than
        // stripping it to nothing.
        while (token.size() > 1 && token.back() == '-') {
            ++held;
            token.pop_back();
        }
        fn(token, held);
    }
}

}  // namespace

// Menu example: 32 bars at 100 bpm give 32 * 4 * 60 * 44100 / 100 = 3,386,880 samples, or 76.8 s.
std::size_t Grid::LoopSamples(int bars, int rate) const {
    // bars * 4 beats * 60 s / bpm, in samples; the tempi in use give whole numbers.
    return static_cast<std::size_t>(std::llround(static_cast<double>(bars) * 4 * 60 * rate / bpm));
}

std::string Rest(int steps) {
    std::string s;
    for (int i = 0; i < steps; ++i) s += ". ";
    return s;
}

// A count of 0 or less still gives a one-step note, so the result is never empty.
std::string Hold(const std::string& note, int steps) { return note + std::string(std::max(0, steps - 1), '-') + " "; }

std::string Fill(const std::string& rhythm, const std::string& low, const std::string& high) {
    std::string out;
    EachToken(rhythm, [&](const std::string& token, int held) {
        const std::string note = token == "R" ? low : token == "O" ? high : token;
        out += note + std::string(held - 1, '-') + " ";
    });
    return out;
}

std::string Transpose(const std::string& notes, int octaves) {
    std::string out;
    EachToken(notes, [&](std::string token, int held) {
        // The octave is the last character even after a sharp, so "G#3" up one becomes "G#4". The
        // shifted octave must stay a single digit; rests pass through unchanged.
        if (baker::NoteFrequency(token) > 0) token.back() = static_cast<char>(token.back() + octaves);
        out += token + std::string(held - 1, '-') + " ";
    });
    return out;
}

// An empty string counts 0 steps, which CheckBars also refuses.
int CountSteps(const std::string& notes) {
    int steps = 0;
    bool valid = true;
    EachToken(notes, [&](const std::string& token, int held) {
        if (token != "." && baker::NoteFrequency(token) <= 0) valid = false;
        steps += held;
    });
    return valid ? steps : -1;
}

void CheckBars(baker::Bakery& bake, const char* what, const std::vector<std::string>& bars) {
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const int steps = CountSteps(bars[i]);
        if (steps != 16)
            bake.Fail(std::string(what) + " bar " + std::to_string(i) + " \"" + bars[i] + "\" " +
                      (steps < 0 ? "holds a token that is not a note" : "covers " + std::to_string(steps) + " steps"));
    }
}

void EachNote(const std::string& notes, const std::function<void(int, int, float)>& fn) {
    int step = 0;
    EachToken(notes, [&](const std::string& token, int held) {
        const float hz = baker::NoteFrequency(token);
        // Rests make no call but still advance the step, so later notes keep their place.
        if (hz > 0) fn(step, held, hz);
        step += held;
    });
}

baker::Instrument SawBass(float gain, float lowPassHz, float sustain) {
    return {baker::Wave::Saw, 0.005f, 0.15f, sustain, 0.05f, gain, lowPassHz, 0};
}

baker::Instrument SawPad(float gain) { return {baker::Wave::Saw, 0.4f, 0.5f, 0.7f, 0.4f, gain, 1500.0f, 9.0f}; }

baker::Instrument TriangleArp(float gain, float lowPassHz) {
    return {baker::Wave::Triangle, 0.004f, 0.12f, 0.3f, 0.05f, gain, lowPassHz, 0};
}

baker::Instrument SquareLead(float gain, float lowPassHz) {
    return {baker::Wave::Square, 0.01f, 0.15f, 0.6f, 0.08f, gain, lowPassHz, 0};
}

// With the default sustain of 0, a held bell dies away after its decay however many dashes follow
// it.
baker::Instrument SineBell(float gain, float decay, float sustain) {
    return {baker::Wave::Sine, 0.002f, decay, sustain, 0.05f, gain, 0, 0};
}

// At 120 bpm the default echo comes 3 * 0.125 = 0.375 s late, so the last note's echo can run past
// the loop's end and needs the tail.
void PlayEchoed(baker::Signal& out, const baker::Instrument& voice, const std::string& notes, const Grid& grid,
                int delaySteps, float echoGain, std::uint32_t seed) {
    baker::Instrument echo = voice;
    echo.gain = voice.gain * echoGain;
    baker::Sequence(out, voice, notes, grid.Step(), 0, seed);
    baker::Sequence(out, echo, notes, grid.Step(), delaySteps * grid.Step(), seed);
}

baker::Signal Kick() {
    baker::Signal kick = baker::Tone(baker::Wave::Sine, 0.25f, 120.0f, 40.0f);
    baker::ApplyExpDecay(kick, 5.0f);
    return kick;
}

baker::Signal Hat() {
    baker::Signal hat = baker::Tone(baker::Wave::Noise, 0.05f, 1, 1, 9);
    hat.HighPass(6000.0f);
    baker::ApplyExpDecay(hat, 7.0f);
    return hat;
}

baker::Signal OpenHat() {
    baker::Signal hat = baker::Tone(baker::Wave::Noise, 0.16f, 1, 1, 13);
    hat.HighPass(5000.0f);
    baker::ApplyExpDecay(hat, 5.0f);
    return hat;
}

baker::Signal Snare(float bodyGain) {
    baker::Signal snare = baker::Tone(baker::Wave::Noise, 0.18f, 1, 1, 21);
    snare.LowPass(5000.0f);
    // The body goes in before the decay so that it and the noise die away together.
    if (bodyGain > 0) snare.Mix(baker::Tone(baker::Wave::Triangle, 0.18f, 220.0f, 160.0f), 0, bodyGain);
    baker::ApplyExpDecay(snare, 6.0f);
    return snare;
}

baker::Signal Tom(float hz) {
    baker::Signal tom = baker::Tone(baker::Wave::Sine, 0.4f, hz, hz * 0.6f);
    baker::Signal stick = baker::Tone(baker::Wave::Noise, 0.03f, 1, 1, 31);
    stick.LowPass(3000.0f);
    tom.Mix(stick, 0, 0.25f);
    baker::ApplyExpDecay(tom, 4.0f);
    baker::FadeEdges(tom, 0.001f);
    return tom;
}

baker::Signal Shaker() {
    baker::Signal shaker = baker::Tone(baker::Wave::Noise, 0.07f, 1, 1, 41);
    shaker.HighPass(7000.0f);
    baker::ApplyEnvelope(shaker, 0.012f, 0.02f, 0.4f, 0.035f);
    return shaker;
}

baker::Signal Crash() {
    baker::Signal crash = baker::Tone(baker::Wave::Noise, 1.6f, 1, 1, 51);
    crash.HighPass(4000.0f);
    baker::ApplyExpDecay(crash, 4.0f);
    return crash;
}

baker::Signal NoiseRiser(float seconds, float fromHz, float toHz, std::uint32_t seed) {
    baker::Signal riser = baker::Tone(baker::Wave::Noise, seconds, 1, 1, seed);
    const std::size_t n = riser.samples.size();
    float low = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // The divisor is kept at 1 or more, so a one-sample riser does not divide by zero.
        const float t = static_cast<float>(i) / std::max<std::size_t>(n - 1, 1);
        // One-pole low-pass whose cutoff slides exponentially; the swell is quadratic so most of it comes late.
        const float cutoff = fromHz * std::pow(toHz / fromHz, t);
        // Both frequencies must be positive. From 200 to 3200 Hz the cutoff is 800 Hz halfway, and
        // this coefficient stays between 0 and 1.
        const float a = 1.0f - std::exp(-2.0f * kPi * cutoff / riser.rate);
        low += a * (riser.samples[i] - low);
        riser.samples[i] = low * t * t;
    }
    // The swell ends at its loudest, so the fade keeps the cut from clicking.
    baker::FadeEdges(riser, 0.01f);
    return riser;
}

void CloseLoop(baker::Signal& music, std::size_t loopSamples, float tailSeconds, float peak) {
    const auto tail = static_cast<std::size_t>(tailSeconds * music.rate);
    // Pads a short render with silence or cuts a long one, so the tail starts exactly at
    // loopSamples.
    music.samples.resize(loopSamples + tail, 0.0f);
    // Filtering precedes the fold so that the filter's response past the loop's end is carried
    // onto the start too.
    music.HighPass(25.0f);
    baker::WrapTail(music, tailSeconds);
    // The peak is set last because folding the tail adds to the level at the start.
    music.Normalise(peak);
}

std::vector<std::uint8_t> EncodeTrack(const baker::Signal& music) { return baker::EncodeOggVorbis(music, 0.4f); }

}  // namespace music
