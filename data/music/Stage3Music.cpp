// "stage_3.ogg": the third stage's loop, 48 bars at 140 beats per minute in A minor (82.3 s), mono 44,100 Hz.
//
//   bars    section     chords               voices
//   0-7     riser       Am F C G (x 2)       pad, a dark arp, a noise riser; held bass and a soft kick from bar 4,
//                                            a snare roll into bar 8
//   8-23    A           Am F C G (x 4)       four-on-the-floor, off-beat hats, octave bass, arp; the lead, doubled
//                                            an octave down from bar 16
//   24-39   B           F G Em Am (x 4)      the pad back, busier hats, the B tune, doubled from bar 32
//   40-47   A'          Am F C G (x 2)       all of it, the lead doubled and with bells above it; the closing G
//                                            turns back to the riser
//
// Driving: the kick on every beat under the octave bass. The player seeks to 0 at the end, so the riser is the
// return as well: the rendered tail is folded back onto the start.
#include <string>
#include <vector>

#include "data/music/MusicKit.h"

namespace {

using music::Rest;

constexpr music::Grid kGrid{140.0f};
constexpr int kBars = 48;

enum Chord { Am, F, C, G, Em };
constexpr Chord kA[4] = {Am, F, C, G};
constexpr Chord kB[4] = {F, G, Em, Am};
enum class Part { Riser, A, B, APrime };
Part PartOf(int bar) { return bar < 8 ? Part::Riser : bar < 24 ? Part::A : bar < 40 ? Part::B : Part::APrime; }
Chord ChordOf(int bar) { return PartOf(bar) == Part::B ? kB[bar % 4] : kA[bar % 4]; }

const char* const kBassLow[] = {"A1", "F1", "C2", "G1", "E2"};
const char* const kBassHigh[] = {"A2", "F2", "C3", "G2", "E3"};
const char* const kOctaveBass = "R- O- R- O- R- O- R- O-";
const char* const kPads[3][5] = {
    {"E3", "F3", "E3", "D3", "E3"}, {"A3", "A3", "G3", "G3", "G3"}, {"C4", "C4", "C4", "B3", "B3"}};
const std::vector<std::string> kArps = {
    "A3 C4 E4 A4 C5 A4 E4 C4 A3 C4 E4 A4 E5 A4 E4 C4", "F3 A3 C4 F4 A4 F4 C4 A3 F3 A3 C4 F4 C5 F4 C4 A3",
    "C4 E4 G4 C5 E5 C5 G4 E4 C4 E4 G4 C5 G5 C5 G4 E4", "G3 B3 D4 G4 B4 G4 D4 B3 G3 B3 D4 G4 D5 G4 D4 B3",
    "E3 G3 B3 E4 G4 E4 B3 G3 E3 G3 B3 E4 B4 E4 B3 G3"};

// The lead: the A tune and its answer over Am F C G, and the B tune over F G Em Am.
const std::vector<std::string> kLeadA = {"E5- E5- A5- B5- C6--- B5- A5-", "A5--- G5- F5- E5--- C5- D5-",
                                         "E5- G5- C6--- D6- C6- G5- E5-", "D5------- . . B4- D5- G5-",
                                         "E5- E5- A5- B5- C6--- E6- D6-", "C6--- A5- F5- A5--- C6- A5-",
                                         "G5--- E5- C5- E5- G5- C6- E6-", "D6------- B5--- G5---"};
const std::vector<std::string> kLeadB = {"A5------- C6--- A5---",       "B5------- D6--- B5---",
                                         "G5--- B5- E6--- D6- B5- G5-", "A5------- E5--- C5- . .",
                                         "C6- A5- F5- A5- C6--- F6---", "D6- B5- G5- B5- D6--- G6---",
                                         "E6--- D6- B5- G5--- B5- D6-", "E6------- C6- B5- A5---"};

std::string LeadBar(int bar) {
    switch (PartOf(bar)) {
    case Part::Riser:
        return Rest(16);
    case Part::A:
        return kLeadA[(bar - 8) % 8];
    case Part::B:
        return kLeadB[(bar - 24) % 8];
    case Part::APrime:
        return kLeadA[bar - 40];
    }
    return Rest(16);
}
// The second half of A and of B doubles the lead an octave down.
bool Doubled(int bar) { return (bar >= 16 && bar < 24) || bar >= 32; }

void Harmony(baker::Signal& out) {
    std::string bass, heldBass, arp, darkArp, pad[3], softPad[3];
    for (int bar = 0; bar < kBars; ++bar) {
        const int c = ChordOf(bar);
        const Part part = PartOf(bar);
        const bool riser = part == Part::Riser;
        bass += riser ? Rest(16) : music::Fill(kOctaveBass, kBassLow[c], kBassHigh[c]);
        heldBass += riser && bar >= 4 ? music::Hold(kBassLow[c], 16) : Rest(16);
        arp += riser ? Rest(16) : kArps[c] + " ";
        darkArp += riser ? kArps[c] + " " : Rest(16);
        for (int v = 0; v < 3; ++v) {
            pad[v] += part != Part::A ? music::Hold(kPads[v][c], 16) : Rest(16);
            softPad[v] += part == Part::A ? music::Hold(kPads[v][c], 16) : Rest(16);
        }
    }
    baker::Sequence(out, music::SawBass(0.3f, 900.0f, 0.5f), bass, kGrid.Step());
    baker::Sequence(out, music::SawBass(0.2f, 600.0f, 0.7f), heldBass, kGrid.Step());
    baker::Sequence(out, music::TriangleArp(0.09f), arp, kGrid.Step());
    baker::Sequence(out, music::TriangleArp(0.08f, 1200.0f), darkArp, kGrid.Step());
    for (int v = 0; v < 3; ++v) {
        baker::Sequence(out, music::SawPad(0.07f), pad[v], kGrid.Step(), 0, 300 + v);
        baker::Sequence(out, music::SawPad(0.035f), softPad[v], kGrid.Step(), 0, 310 + v);
    }
}

void Melody(baker::Signal& out) {
    std::string lead, low, bells;
    for (int bar = 0; bar < kBars; ++bar) {
        const std::string notes = LeadBar(bar);
        lead += notes;
        low += Doubled(bar) ? music::Transpose(notes, -1) : Rest(16);
        bells += PartOf(bar) == Part::APrime ? music::Transpose(notes, 1) : Rest(16);
    }
    music::PlayEchoed(out, music::SquareLead(0.12f), lead, kGrid);
    baker::Sequence(out, music::SquareLead(0.06f, 1800.0f), low, kGrid.Step(), 0, 5);
    baker::Sequence(out, music::SineBell(0.07f), bells, kGrid.Step());
}

void Drums(baker::Signal& out) {
    const baker::Signal kick = music::Kick(), hat = music::Hat(), openHat = music::OpenHat();
    const baker::Signal snare = music::Snare(0.4f), crash = music::Crash();
    out.Mix(music::NoiseRiser(kGrid.StepTime(8, 0), 300.0f, 9000.0f), 0, 0.22f);
    for (int bar = 0; bar < kBars; ++bar) {
        const Part part = PartOf(bar);
        for (int step = 0; step < 16; ++step) {
            const float t = kGrid.StepTime(bar, step);
            if (part == Part::Riser) {
                // The kick from bar 4, growing; a snare roll through the last bar.
                if (bar >= 4 && step % 4 == 0) out.Mix(kick, t, 0.2f + 0.05f * (bar - 4));
                if (bar == 7)
                    out.Mix(snare, t, 0.05f + 0.015f * step);
                else if (bar == 6 && step % 2 == 0)
                    out.Mix(snare, t, 0.05f);
                continue;
            }
            if (step == 0 && bar % 8 == 0) out.Mix(crash, t, 0.12f);
            if (step % 4 == 0) out.Mix(kick, t, 0.55f);
            const bool busy = part != Part::A;
            if (step % 4 == 2) out.Mix(openHat, t, busy ? 0.11f : 0.09f);
            if (step % 2 == 1) out.Mix(hat, t, busy ? 0.07f : 0.045f);
            if (step == 4 || step == 12) out.Mix(snare, t, 0.26f);
            // A push into each fourth bar's end.
            if (bar % 4 == 3 && (step == 14 || step == 15)) out.Mix(snare, t, 0.14f);
        }
    }
}

}  // namespace

SKYVORN_RECIPE(Stage3Music) {
    music::CheckBars(bake, "stage 3 arp", kArps);
    music::CheckBars(bake, "stage 3 lead", kLeadA);
    music::CheckBars(bake, "stage 3 lead", kLeadB);
    music::CheckBars(bake, "stage 3 bass", {music::Fill(kOctaveBass, "A1", "A2")});
    baker::Signal track(kGrid.StepTime(kBars, 0) + 2.0f);
    Harmony(track);
    Melody(track);
    Drums(track);
    music::CloseLoop(track, kGrid.LoopSamples(kBars));
    bake.Write("stage_3.ogg", music::EncodeTrack(track));
}
