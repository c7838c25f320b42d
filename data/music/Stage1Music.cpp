// "stage_1.ogg": the first stage's loop, 40 bars at 120 beats per minute in D dorian (80 s), mono 44,100 Hz.
//
//   bars    section     chords               voices
//   0-3     breakdown   Dm C G Dm            pad, bells, soft arp from bar 2, a snare fill into bar 4
//   4-19    A           Dm C G Dm (x 4)      bass, arp, pad, drums; bells for 4 bars, then the lead
//   20-31   B           F C G Am (x 3)       the lead higher, open hats
//   32-39   A'          Dm C G Dm Dm C G Am  all voices; the closing Am turns back to the breakdown
//
// The player seeks to 0 at the end, so the breakdown is both the opening and the return: the last 2 s of the
// render (notes ringing past the end) are mixed back onto the start.
#include <string>

#include "data/music/MusicKit.h"

namespace {

using music::Rest;

constexpr music::Grid kGrid{120.0f};
constexpr float kStep = kGrid.Step();  // sixteenth notes
constexpr int kBars = 40;

enum Chord { Dm, C, G, F, Am };
constexpr Chord kChords[kBars] = {Dm, C, G, Dm,                                            // breakdown
                                  Dm, C, G, Dm, Dm, C, G, Dm, Dm, C, G, Dm, Dm, C, G, Dm,  // A
                                  F,  C, G, Am, F,  C, G, Am, F,  C, G, Am,                // B
                                  Dm, C, G, Dm, Dm, C, G, Am};                             // A'
bool Breakdown(int bar) { return bar < 4; }
bool SectionB(int bar) { return bar >= 20 && bar < 32; }

const char* const kRoots[] = {"D2", "C2", "G2", "F2", "A2"};
const char* const kArps[] = {
    "D4 F4 A4 D5 A4 F4 D4 F4 A4 D5 F5 D5 A4 F4 D4 A3", "C4 E4 G4 C5 G4 E4 C4 E4 G4 C5 E5 C5 G4 E4 C4 G3",
    "G3 B3 D4 G4 D4 B3 G3 B3 D4 G4 B4 G4 D4 B3 G3 D3", "F3 A3 C4 F4 C4 A3 F3 A3 C4 F4 A4 F4 C4 A3 F3 C3",
    "A3 C4 E4 A4 E4 C4 A3 C4 E4 A4 C5 A4 E4 C4 A3 E3"};
// The pad's three voices per chord, voice-led round the middle of the keyboard.
const char* const kPads[3][5] = {
    {"D3", "C3", "B2", "C3", "C3"}, {"F3", "E3", "D3", "F3", "E3"}, {"A3", "G3", "G3", "A3", "A3"}};
const char* const kBells[4] = {"D5--- A5--- F5--- A5---", "E5--- G5--- C6--- G5---", "D5--- G5--- B5--- G5---",
                               "F5--- A5--- D6-------"};

// The lead, a bar a string: the A phrase and its answer over Dm C G Dm, and the B phrase over F C G Am with its
// higher second time round.
const char* const kLeadA[8] = {"A4- . D5- . E5- F5--- E5- D5-", "E5--- G5- E5- C5--- D5- E5-",
                               "D5--- B4- G4- A4- B4- D5---",   "A4------- F4- G4- A4- C5-",
                               "D5- F5- A5--- G5- F5- E5- D5-", "E5--- C5- E5- G5-------",
                               "G5- F5- D5- B4- D5--- G4- . .", "A4------------- . ."};
const char* const kLeadB[8] = {"C6--- A5- F5- A5--- C6- A5-", "G5------- E5- G5- C6- G5-",
                               "B5--- G5- D5- G5--- A5- B5-", "C6------- B5- A5- E5---",
                               "A5- C6- F6--- E6- C6- A5---", "G5--- E6- D6- C6-------",
                               "D6--- B5- G5- B5- D6- G6---", "E6------- C6- B5- A5---"};

void Harmony(baker::Signal& out) {
    std::string bass, arp, softArp, pad[3];
    for (int bar = 0; bar < kBars; ++bar) {
        const int c = kChords[bar];
        const std::string r = kRoots[c];
        if (Breakdown(bar)) {
            bass += bar >= 2 ? r + std::string(15, '-') + " " : Rest(16);
            arp += Rest(16);
            softArp += bar >= 2 ? std::string(kArps[c]) + " " : Rest(16);
        } else {
            bass += r + "--- . " + r + "- . " + r + "--- " + r + "- . . ";
            arp += std::string(kArps[c]) + " ";
            softArp += Rest(16);
        }
        for (int v = 0; v < 3; ++v) pad[v] += std::string(kPads[v][c]) + std::string(15, '-') + " ";
    }
    baker::Sequence(out, music::SawBass(0.33f, 800.0f), bass, kStep);
    baker::Sequence(out, music::TriangleArp(0.13f), arp, kStep);
    baker::Sequence(out, music::TriangleArp(0.07f, 2500.0f), softArp, kStep);
    for (int v = 0; v < 3; ++v) baker::Sequence(out, music::SawPad(0.08f), pad[v], kStep, 0, 100 + v);
}

void Melody(baker::Signal& out) {
    std::string lead, bells;
    for (int bar = 0; bar < kBars; ++bar) {
        if (bar < 8) {
            bells += std::string(kBells[bar % 4]) + " ";
            lead += Rest(16);
        } else {
            bells += Rest(16);
            // The A phrase and its answer from bar 8 (the first half once more at 16), B, then A' from the top.
            const int inPhrase = SectionB(bar) ? (bar - 20) % 8 : (bar >= 32 ? bar - 32 : (bar - 8) % 8);
            lead += std::string(SectionB(bar) ? kLeadB[inPhrase] : kLeadA[inPhrase]) + " ";
        }
    }
    music::PlayEchoed(out, music::SquareLead(0.14f), lead, kGrid);
    baker::Sequence(out, music::SineBell(0.16f), bells, kStep);
}

void Drums(baker::Signal& out) {
    const baker::Signal kick = music::Kick();
    const baker::Signal hat = music::Hat();
    const baker::Signal openHat = music::OpenHat();
    const baker::Signal snare = music::Snare(0.4f);
    for (int bar = 0; bar < kBars; ++bar)
        for (int step = 0; step < 16; ++step) {
            const float t = (bar * 16 + step) * kStep;
            if (Breakdown(bar)) {
                // Soft hats from bar 2, and a snare fill rising into the A section.
                if (bar >= 2 && step % 4 == 2) out.Mix(hat, t, 0.05f);
                if (bar == 3 && step >= 8 && (step % 2 == 0 || step >= 12))
                    out.Mix(snare, t, 0.06f + 0.015f * (step - 8));
                continue;
            }
            const bool full = bar >= 8;
            if (step % 8 == 0 || (SectionB(bar) && step == 10)) out.Mix(kick, t, 0.55f);
            if (step % 8 == 4 && full) out.Mix(snare, t, 0.24f);
            if (step % 2 == 0) out.Mix(hat, t, step % 4 == 2 ? 0.11f : 0.06f);
            if (SectionB(bar) && step % 4 == 2) out.Mix(openHat, t, 0.05f);
        }
}

}  // namespace

SKYVORN_RECIPE(Stage1Music) {
    baker::Signal track(kBars * 16 * kStep + 2.0f);
    Harmony(track);
    Melody(track);
    Drums(track);
    music::CloseLoop(track, kGrid.LoopSamples(kBars));
    bake.Write("stage_1.ogg", music::EncodeTrack(track));
}
