// Sound synthesis for effects and music: mono float sample buffers, oscillators, envelopes, noise,
// sweeps and simple filters; RIFF WAVE (PCM 16-bit) and Ogg Vorbis (libvorbisenc) output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace baker {

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// A mono signal at a fixed rate, samples nominally in -1..1.
struct Signal {
    int rate = 44100;
    std::vector<float> samples;

    explicit Signal(float seconds = 0, int sampleRate = 44100);
    float Seconds() const { return static_cast<float>(samples.size()) / rate; }
    // Adds `other` starting at `atSeconds`, scaled by gain; grows as needed.
    void Mix(const Signal& other, float atSeconds, float gain = 1.0f);
    void Gain(float g);
    // Scales so that the largest magnitude is `peak`.
    void Normalise(float peak = 0.9f);
    // The largest magnitude of any sample (0 for an empty signal).
    float Peak() const;
    // One-pole low-pass and high-pass filters (cutoff in Hz).
    void LowPass(float cutoffHz);
    void HighPass(float cutoffHz);
};

// A tone whose frequency slides exponentially from f0 to f1 over its length.
Signal Tone(Wave wave, float seconds, float f0, float f1, std::uint32_t seed = 1, int rate = 44100);

// Attack-decay-sustain-release envelope applied in place (times in seconds, sustain level 0..1).
void ApplyEnvelope(Signal& s, float attack, float decay, float sustain, float release);
// Exponential fade from 1 to 0 over the signal's length, with the given steepness (larger = faster).
void ApplyExpDecay(Signal& s, float steepness);
// Linear fades over the first and the last `seconds` (shorter when the signal is), so that a sound starts
// and ends at silence without a click.
void FadeEdges(Signal& s, float seconds = 0.003f);
// Mixes the signal's last `tailSeconds` onto its start and then cuts them off: a loop that restarts at 0
// carries the decaying notes of its end over the seam.
void WrapTail(Signal& s, float tailSeconds);

// 16-bit PCM RIFF WAVE file bytes (mono or duplicated to stereo).
std::vector<std::uint8_t> EncodeWave16(const Signal& s, int channels = 1);
// Ogg Vorbis file bytes, mono, at the signal's rate (quality -0.1 .. 1.0). Empty on failure.
std::vector<std::uint8_t> EncodeOggVorbis(const Signal& s, float quality = 0.4f);

// A tiny sequencer for music: a track is a list of notes on a beat grid played by one instrument.
struct Instrument {
    Wave wave = Wave::Triangle;
    float attack = 0.01f, decay = 0.1f, sustain = 0.6f, release = 0.1f;
    float gain = 0.3f;
    float lowPassHz = 0;  // 0: unfiltered
    float detune = 0;     // second voice detuned by this many cents (0: one voice)
};

// Notes are written "C4 E4 G4 . C5-" : one token per step; '.' a rest; a trailing '-' per extra step held.
// Sharps are written with '#': "F#3".
void Sequence(Signal& out, const Instrument& instrument, const std::string& notes, float stepSeconds,
              float startSeconds = 0, std::uint32_t seed = 1);
// Frequency of a note name such as "A4" (440 Hz), or 0 when the name is not a note.
float NoteFrequency(const std::string& note);

}  // namespace baker
