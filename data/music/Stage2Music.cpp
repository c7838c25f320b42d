// "stage_2.ogg": the second stage's loop, 32 bars at 96 beats per minute in E phrygian (80 s), mono 44,100 Hz.
//
//   bars    section     chords               voices
//   0-3     breakdown   Em F Em F            soft bubbles, tolling bells, the shaker from bar 2, bass from bar 2
//   4-15    A           Em F (x 6)           bubbles, sine bass, shaker, toms; the bell tune from bar 8
//   16-27   B           Am G F E (x 3)       busier bass and toms, a pad, the bell tune higher
//   28-31   bridge      F F E E              held bass and pad, tolled bells, a tom roll that swells and stops
//
// Tense: the F against the E of the key, a pulse of toms under restless filtered bubbles. The player seeks to 0
// at the end, so the breakdown is the return as well: the rendered tail is folded back onto the start.
#include <string>
#include <vector>

#include "data/music/MusicKit.h"

namespace {

using music::Rest;

constexpr music::Grid kGrid{96.0f};
constexpr int kBars = 32;

enum Chord { Em, F, Am, G, E };
constexpr Chord kChords[kBars] = {Em, F, Em, F,                              // breakdown
                                  Em, F, Em, F, Em, F, Em, F, Em, F, Em, F,  // A
                                  Am, G, F,  E, Am, G, F,  E, Am, G, F,  E,  // B
                                  F,  F, E,  E};                             // bridge
enum class Part { Breakdown, A, B, Bridge };
Part PartOf(int bar) { return bar < 4 ? Part::Breakdown : bar < 16 ? Part::A : bar < 28 ? Part::B : Part::Bridge; }

// Bass notes (low and the octave) and the pad's three voices per chord.
const char* const kBassLow[] = {"E2", "F2", "A1", "G1", "E2"};
const char* const kBassHigh[] = {"E3", "F3", "A2", "G2", "E3"};
const char* const kPads[3][5] = {
    {"E3", "F3", "E3", "D3", "E3"}, {"G3", "A3", "A3", "G3", "G#3"}, {"B3", "C4", "C4", "B3", "B3"}};
// The bubbles: broken chords that skip about the octave.
const std::vector<std::string> kBubbles = {
    "E4 . B4 G4 . E5 . B4 E4 . G4 B4 . E5 G4 .", "F4 . C5 A4 . F5 . C5 F4 . A4 C5 . F5 A4 .",
    "A4 . E5 C5 . A5 . E5 A4 . C5 E5 . A5 C5 .", "G4 . D5 B4 . G5 . D5 G4 . B4 D5 . G5 B4 .",
    "E4 . B4 G#4 . E5 . B4 E4 . G#4 B4 . E5 G#4 ."};
const std::vector<std::string> kBassRhythms = {
    "R--- . R- . R . R- R- . .",    // A: a held pulse with a push into the bar's second half
    "R- . R O R- . R- R- . R O R",  // B: busier, the octave kicking
    "R------- R-------"};           // bridge: held

// The bells: the breakdown's tolling, the A tune and its answer over Em F, the B tune over Am G F E and its
// higher second time, the bridge's two tolls.
const std::vector<std::string> kBellsBreakdown = {"B5------- . . . . E5- G5-", "A5------- . . . . C6- A5-",
                                                  "G5------- . . . . F5- E5-", "F5------- . . . . . . . ."};
const std::vector<std::string> kBellsA = {"B5--- . . G5- . A5- B5--- .",    "C6--- . . A5- . G5- F5----",
                                          "E5- G5- B5- E6--- D6- C6- B5-",  "C6------- A5--- F5---",
                                          "G5--- . . F5- . E5- G5--- .",    "A5--- . . C6- . B5- A5----",
                                          "B5- B5- C6- B5- A5- G5- F5-- .", "F5------- E5-------"};
const std::vector<std::string> kBellsB = {"E6--- C6- A5- E6- D6- C6---",   "D6--- B5- G5- D6- C6- B5---",
                                          "C6--- A5- F5- A5- C6- F6---",   "E6------- D6- C6- B5- G#5-",
                                          "A5- C6- E6- A6--- G6- E6- C6-", "B5- D6- G6--- F6- E6- D6- B5-",
                                          "A5- C6- F6--- E6- D6- C6- A5-", "G#5------- B5--- E6---"};
const std::vector<std::string> kBellsBridge = {"F6------- . . . . . . . .", Rest(16), "E6------- . . . . . . . .",
                                               Rest(16)};

std::string BellBar(int bar) {
    switch (PartOf(bar)) {
    case Part::Breakdown:
        return kBellsBreakdown[bar];
    case Part::A:
        return bar < 8 ? Rest(16) : kBellsA[bar - 8];
    case Part::B:
        return kBellsB[bar - 16 < 8 ? bar - 16 : bar - 24];
    case Part::Bridge:
        return kBellsBridge[bar - 28];
    }
    return Rest(16);
}

// A bubble: a short square blip sliding up a little, darkened by the low-pass.
void Bubbles(baker::Signal& out, int bar, float gain) {
    music::EachNote(kBubbles[kChords[bar]], [&](int step, int, float hz) {
        baker::Signal blip = baker::Tone(baker::Wave::Square, 0.14f, hz, hz * 1.12f);
        blip.LowPass(900.0f);
        baker::ApplyEnvelope(blip, 0.003f, 0.05f, 0.3f, 0.06f);
        out.Mix(blip, kGrid.StepTime(bar, step), gain);
    });
}

void Harmony(baker::Signal& out) {
    // The bubbles' level per part: breakdown, A, B, bridge.
    const float bubbleGain[] = {0.09f, 0.14f, 0.16f, 0.11f};
    std::string bass, softBass, pad[3];
    for (int bar = 0; bar < kBars; ++bar) {
        const int c = kChords[bar];
        const Part part = PartOf(bar);
        softBass += part == Part::Breakdown && bar >= 2 ? music::Hold(kBassLow[c], 16) : Rest(16);
        if (part == Part::Breakdown)
            bass += Rest(16);
        else
            bass += music::Fill(kBassRhythms[part == Part::A ? 0 : part == Part::B ? 1 : 2], kBassLow[c], kBassHigh[c]);
        for (int v = 0; v < 3; ++v)
            pad[v] += part == Part::B || part == Part::Bridge ? music::Hold(kPads[v][c], 16) : Rest(16);
        Bubbles(out, bar, bubbleGain[static_cast<int>(part)]);
    }
    const baker::Instrument sineBass{baker::Wave::Sine, 0.005f, 0.2f, 0.7f, 0.05f, 0.28f, 0, 0};
    baker::Instrument softSineBass = sineBass;
    softSineBass.gain = 0.12f;
    baker::Sequence(out, sineBass, bass, kGrid.Step());
    baker::Sequence(out, softSineBass, softBass, kGrid.Step());
    for (int v = 0; v < 3; ++v) baker::Sequence(out, music::SawPad(0.05f), pad[v], kGrid.Step(), 0, 200 + v);
}

void Melody(baker::Signal& out) {
    std::string bells;
    for (int bar = 0; bar < kBars; ++bar) bells += BellBar(bar);
    music::PlayEchoed(out, music::SineBell(0.15f, 0.5f, 0.12f), bells, kGrid);
}

void Drums(baker::Signal& out) {
    const baker::Signal low = music::Tom(85.0f), mid = music::Tom(125.0f), high = music::Tom(170.0f);
    const baker::Signal shaker = music::Shaker();
    for (int bar = 0; bar < kBars; ++bar) {
        const Part part = PartOf(bar);
        const bool phraseEnd = bar % 4 == 3;
        for (int step = 0; step < 16; ++step) {
            const float t = kGrid.StepTime(bar, step);
            const bool accent = step % 4 == 2;
            if (part == Part::Breakdown) {
                if (bar >= 2) out.Mix(shaker, t, accent ? 0.05f : 0.025f);
                if (bar == 3 && step % 4 == 0) out.Mix(low, t, 0.12f + 0.04f * (step / 4));
                continue;
            }
            if (part == Part::Bridge) {
                // Toms on the eighths, then sixteenths swelling through the third bar; the last bar lets them ring.
                const int fromStart = (bar - 28) * 16 + step;
                if (bar < 30 && step % 2 == 0) out.Mix(step % 4 == 0 ? low : mid, t, 0.22f);
                if (bar == 30) out.Mix(step % 2 == 0 ? mid : low, t, 0.15f + 0.012f * (fromStart - 32));
                if (bar == 31 && step == 0) out.Mix(low, t, 0.45f);
                if (bar < 31) out.Mix(shaker, t, accent ? 0.07f : 0.035f);
                continue;
            }
            out.Mix(shaker, t, accent ? 0.08f : 0.04f);
            const bool b = part == Part::B;
            if (step == 0 || step == 7 || step == 10 || (b && step == 3)) out.Mix(low, t, 0.4f);
            if (step == 4 || step == 12) out.Mix(mid, t, b ? 0.26f : 0.2f);
            if (b && step == 14) out.Mix(high, t, 0.16f);
            if (phraseEnd && step >= 13) out.Mix(step == 15 ? low : high, t, 0.22f);
        }
    }
}

}  // namespace

SKYVORN_RECIPE(Stage2Music) {
    music::CheckBars(bake, "stage 2 bubbles", kBubbles);
    std::vector<std::string> bassBars;
    for (const std::string& rhythm : kBassRhythms) bassBars.push_back(music::Fill(rhythm, "E2", "E3"));
    music::CheckBars(bake, "stage 2 bass", bassBars);
    for (const auto* table : {&kBellsBreakdown, &kBellsA, &kBellsB, &kBellsBridge})
        music::CheckBars(bake, "stage 2 bells", *table);
    baker::Signal track(kGrid.StepTime(kBars, 0) + 2.0f);
    Harmony(track);
    Melody(track);
    Drums(track);
    music::CloseLoop(track, kGrid.LoopSamples(kBars));
    bake.Write("stage_2.ogg", music::EncodeTrack(track));
}
