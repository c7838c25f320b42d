// "stage_4.ogg": the fourth stage's loop, 44 bars at 128 beats per minute in C harmonic minor (82.5 s), mono
// 44,100 Hz.
//
//   bars    section     chords                       voices
//   0-3     breakdown   Cm Ab Fm G                   pad, distant toms, the lead's last phrase dark and soft,
//                                                    held bass from bar 2
//   4-19    A           Cm Ab Fm G (x 4)             square bass, half-time drums, pad, the echoed lead; the lead
//                                                    doubled an octave down from bar 12
//   20-35   B           Cm Cm Ab Ab Fm Fm G G (x 2)  the harmony at half speed: driving bass, a tom groove, the
//                                                    lead high and long
//   36-43   A'          Cm Ab Fm G (x 2)             all of it, the backbeat doubled; the closing G leads back
//
// Dark: the raised seventh over low square bass, the snare only on the third beat until the end. The player
// seeks to 0 at the end, so the breakdown is the return as well: the rendered tail is folded back onto the start.
#include <string>
#include <vector>

#include "data/music/MusicKit.h"

namespace {

using music::Rest;

constexpr music::Grid kGrid{128.0f};
constexpr int kBars = 44;

enum Chord { Cm, Ab, Fm, G };
enum class Part { Breakdown, A, B, APrime };
Part PartOf(int bar) { return bar < 4 ? Part::Breakdown : bar < 20 ? Part::A : bar < 36 ? Part::B : Part::APrime; }
Chord ChordOf(int bar) {
    constexpr Chord kCycle[4] = {Cm, Ab, Fm, G};
    return PartOf(bar) == Part::B ? kCycle[(bar - 20) / 2 % 4] : kCycle[bar % 4];
}

const char* const kBassLow[] = {"C2", "Ab1", "F1", "G1"};
const char* const kBassHigh[] = {"C3", "Ab2", "F2", "G2"};
const std::vector<std::string> kBassRhythms = {"R--- . R R- . R- R-- O-",   // A: heavy, with a lift into the next bar
                                               "R- R- R- R- R- R- R- O-"};  // B: driving eighths
// The pad keeps C on top of every chord but the G, where the B pulls back to C.
const char* const kPads[3][4] = {{"C3", "C3", "C3", "B2"}, {"Eb3", "Eb3", "F3", "D3"}, {"G3", "Ab3", "Ab3", "G3"}};

// The lead: the A tune and its answer over Cm Ab Fm G, and the B tune over the half-speed harmony.
const std::vector<std::string> kLeadA = {"G4--- C5- Eb5- D5- C5- G4---",    "Ab4------- G4- Ab4- C5- Eb5-",
                                         "F5--- Eb5- D5- C5--- Ab4- C5-",   "B4------- . . D5- B4- G4-",
                                         "G4--- C5- Eb5- G5- Eb5- C5- G5-", "Ab5------- G5- F5- Eb5- C5-",
                                         "F5- Ab5- C6--- B5- Ab5- F5- D5-", "B4--- D5- F5- G5-------"};
const std::vector<std::string> kLeadB = {"C6------- B5- C6- D6- Eb6-",  "G5------- . . . . Eb5- D5-",
                                         "C6------- Ab5- C6- Eb6- F6-", "Eb6------- D6- C6- Ab5---",
                                         "F6------- Eb6- D6- C6- Ab5-", "C6------- . . . . Ab5- C6-",
                                         "B5------- D6- F6- D6- B5-",   "G5------- . . . . . . . ."};

std::string LeadBar(int bar) {
    switch (PartOf(bar)) {
    case Part::Breakdown:
        return bar >= 2 ? kLeadA[bar + 4] : Rest(16);
    case Part::A:
        return kLeadA[(bar - 4) % 8];
    case Part::B:
        return kLeadB[(bar - 20) % 8];
    case Part::APrime:
        return kLeadA[bar - 36];
    }
    return Rest(16);
}

void Harmony(baker::Signal& out) {
    std::string bass, heldBass, pad[3];
    for (int bar = 0; bar < kBars; ++bar) {
        const int c = ChordOf(bar);
        const Part part = PartOf(bar);
        const bool breakdown = part == Part::Breakdown;
        bass += breakdown ? Rest(16) : music::Fill(kBassRhythms[part == Part::B ? 1 : 0], kBassLow[c], kBassHigh[c]);
        heldBass += breakdown && bar >= 2 ? music::Hold(kBassLow[c], 16) : Rest(16);
        for (int v = 0; v < 3; ++v) pad[v] += music::Hold(kPads[v][c], 16);
    }
    baker::Instrument squareBass = music::SawBass(0.26f, 600.0f, 0.6f);
    squareBass.wave = baker::Wave::Square;
    baker::Instrument softBass = squareBass;
    softBass.gain = 0.12f;
    softBass.lowPassHz = 400.0f;
    baker::Sequence(out, squareBass, bass, kGrid.Step());
    baker::Sequence(out, softBass, heldBass, kGrid.Step());
    for (int v = 0; v < 3; ++v) baker::Sequence(out, music::SawPad(0.07f), pad[v], kGrid.Step(), 0, 400 + v);
}

void Melody(baker::Signal& out) {
    std::string lead, distant, low;
    for (int bar = 0; bar < kBars; ++bar) {
        const std::string notes = LeadBar(bar);
        const Part part = PartOf(bar);
        lead += part == Part::Breakdown ? Rest(16) : notes;
        distant += part == Part::Breakdown ? notes : Rest(16);
        low += (bar >= 12 && part == Part::A) || part == Part::APrime ? music::Transpose(notes, -1) : Rest(16);
    }
    music::PlayEchoed(out, music::SquareLead(0.12f), lead, kGrid);
    music::PlayEchoed(out, music::SquareLead(0.06f, 1000.0f), distant, kGrid, 3, 0.5f);
    baker::Sequence(out, music::SquareLead(0.05f, 1400.0f), low, kGrid.Step(), 0, 9);
}

void Drums(baker::Signal& out) {
    const baker::Signal kick = music::Kick(), hat = music::Hat(), openHat = music::OpenHat();
    const baker::Signal snare = music::Snare(0.5f), crash = music::Crash();
    const baker::Signal low = music::Tom(70.0f), mid = music::Tom(105.0f), high = music::Tom(150.0f);
    for (int bar = 0; bar < kBars; ++bar) {
        const Part part = PartOf(bar);
        for (int step = 0; step < 16; ++step) {
            const float t = kGrid.StepTime(bar, step);
            if (part == Part::Breakdown) {
                // Distant toms on the first and the "and" of the third beat, a roll rising into the A section.
                if (step == 0 || step == 10) out.Mix(low, t, 0.14f);
                if (bar == 3 && step >= 12) out.Mix(step < 14 ? mid : low, t, 0.12f + 0.04f * (step - 12));
                continue;
            }
            if (step == 0 && (bar == 4 || bar == 20 || bar == 36)) out.Mix(crash, t, 0.14f);
            if (step == 0 || step == 10 || (part == Part::B && step == 6)) out.Mix(kick, t, 0.6f);
            // Half-time: the snare on the third beat; A' puts it on the second and fourth.
            if (part == Part::APrime ? step == 4 || step == 12 : step == 8) out.Mix(snare, t, 0.3f);
            if (step % 2 == 0) out.Mix(hat, t, step % 4 == 2 ? 0.08f : 0.045f);
            if (part == Part::APrime && step % 4 == 2) out.Mix(openHat, t, 0.06f);
            if (part == Part::B && (step == 3 || step == 11 || step == 14)) out.Mix(step == 14 ? mid : low, t, 0.22f);
            // Tom fills close every fourth bar.
            if (bar % 4 == 3 && step >= 12) out.Mix(step < 14 ? high : step == 14 ? mid : low, t, 0.24f);
        }
    }
}

}  // namespace

SKYVORN_RECIPE(Stage4Music) {
    std::vector<std::string> bassBars;
    for (const std::string& rhythm : kBassRhythms) bassBars.push_back(music::Fill(rhythm, "C2", "C3"));
    music::CheckBars(bake, "stage 4 bass", bassBars);
    music::CheckBars(bake, "stage 4 lead", kLeadA);
    music::CheckBars(bake, "stage 4 lead", kLeadB);
    baker::Signal track(kGrid.StepTime(kBars, 0) + 2.0f);
    Harmony(track);
    Melody(track);
    Drums(track);
    music::CloseLoop(track, kGrid.LoopSamples(kBars));
    bake.Write("stage_4.ogg", music::EncodeTrack(track));
}
