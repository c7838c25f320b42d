// The building blocks the game's music is made of: the beat grid, note strings written bar by bar, the voices
// (saw bass, detuned saw pad, triangle arp, square lead with its echo, sine bells), the drum hits, and the
// closing of a loop whose rendered tail is folded back onto its start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/baker/Recipe.h"
#include "tools/baker/Synth.h"

namespace music {

// The beat grid of a track in 4/4: sixteenth-note steps, 16 to the bar.
struct Grid {
    float bpm = 120;

    constexpr float Step() const { return 60.0f / bpm / 4.0f; }
    constexpr float StepTime(int bar, int step) const { return (bar * 16 + step) * Step(); }
    // The exact length of `bars` bars in samples (computed in whole numbers, so no rounding of the step).
    std::size_t LoopSamples(int bars, int rate = 44100) const;
};

// `steps` rests.
std::string Rest(int steps);
// One note held for `steps` steps ("E2" 4 -> "E2--- ").
std::string Hold(const std::string& note, int steps);
// A rhythm written with 'R' (the low note) and 'O' (the high note) in place of note names, both filled in:
// Fill("R- O- . R", "A1", "A2") -> "A1- A2- . A1 ".
std::string Fill(const std::string& rhythm, const std::string& low, const std::string& high);
// The same notes `octaves` higher (or lower when negative).
std::string Transpose(const std::string& notes, int octaves);
// The steps a note string covers, or -1 when a token is neither a rest nor a note.
int CountSteps(const std::string& notes);
// Fails the bake unless every string of the table covers exactly one bar: a wrong count would shift every
// later note of its voice off the grid.
void CheckBars(baker::Bakery& bake, const char* what, const std::vector<std::string>& bars);
// Calls fn(step, heldSteps, hz) for every note of the string, for voices the sequencer does not play.
void EachNote(const std::string& notes, const std::function<void(int, int, float)>& fn);

// The voices (their gain given by the track's mix).
baker::Instrument SawBass(float gain, float lowPassHz, float sustain = 0.55f);
baker::Instrument SawPad(float gain);
baker::Instrument TriangleArp(float gain, float lowPassHz = 0);
baker::Instrument SquareLead(float gain, float lowPassHz = 2500.0f);
baker::Instrument SineBell(float gain, float decay = 0.35f, float sustain = 0.0f);
// Plays the notes and their echo: the same notes `delaySteps` later at `echoGain` of the level.
void PlayEchoed(baker::Signal& out, const baker::Instrument& voice, const std::string& notes, const Grid& grid,
                int delaySteps = 3, float echoGain = 0.3f, std::uint32_t seed = 1);

// The drum hits, each a Tone shaped by its decay.
baker::Signal Kick();
baker::Signal Hat();
baker::Signal OpenHat();
// Noise with a triangle body of `bodyGain` (0: noise alone).
baker::Signal Snare(float bodyGain);
// A pitched sine drop from `hz` to 60 % of it, with a breath of noise for the stick.
baker::Signal Tom(float hz);
// Soft-edged high noise.
baker::Signal Shaker();
// A long bright wash that marks the start of a section.
baker::Signal Crash();
// Noise through a low-pass opening from `fromHz` to `toHz` while it swells from silence.
baker::Signal NoiseRiser(float seconds, float fromHz, float toHz, std::uint32_t seed = 77);

// Cuts the render to the loop and its tail, mixes the tail (notes and hits that ring past the loop's end) back
// onto the start, and scales the loop to the music's peak. The player seeks to 0 at the end, so the loop
// then runs on over its seam.
void CloseLoop(baker::Signal& music, std::size_t loopSamples, float tailSeconds = 2.0f, float peak = 0.6f);
// The music's file: mono Ogg Vorbis at quality 0.4.
std::vector<std::uint8_t> EncodeTrack(const baker::Signal& music);

}  // namespace music
