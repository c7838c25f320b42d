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

#include "tools/baker/Recipe.h"
#include "tools/baker/Synth.h"

namespace {

constexpr float kStep = 60.0f / 120.0f / 4.0f;  // sixteenth notes
constexpr int kBars = 40;
constexpr float kLength = kBars * 16 * kStep;
constexpr float kTail = 2.0f;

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

std::string Rest(int steps) {
    std::string s;
    for (int i = 0; i < steps; ++i) s += ". ";
    return s;
}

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
    const baker::Instrument bassInst{baker::Wave::Saw, 0.005f, 0.15f, 0.55f, 0.05f, 0.33f, 800.0f, 0};
    const baker::Instrument arpInst{baker::Wave::Triangle, 0.004f, 0.12f, 0.3f, 0.05f, 0.13f, 0, 0};
    const baker::Instrument softArpInst{baker::Wave::Triangle, 0.004f, 0.12f, 0.3f, 0.05f, 0.07f, 2500.0f, 0};
    const baker::Instrument padInst{baker::Wave::Saw, 0.4f, 0.5f, 0.7f, 0.4f, 0.08f, 1500.0f, 9.0f};
    baker::Sequence(out, bassInst, bass, kStep);
    baker::Sequence(out, arpInst, arp, kStep);
    baker::Sequence(out, softArpInst, softArp, kStep);
    for (int v = 0; v < 3; ++v) baker::Sequence(out, padInst, pad[v], kStep, 0, 100 + v);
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
    const baker::Instrument leadInst{baker::Wave::Square, 0.01f, 0.15f, 0.6f, 0.08f, 0.14f, 2500.0f, 0};
    baker::Instrument echoInst = leadInst;
    echoInst.gain = leadInst.gain * 0.3f;
    const baker::Instrument bellInst{baker::Wave::Sine, 0.002f, 0.35f, 0.0f, 0.05f, 0.16f, 0, 0};
    baker::Sequence(out, leadInst, lead, kStep);
    baker::Sequence(out, echoInst, lead, kStep, 3 * kStep);
    baker::Sequence(out, bellInst, bells, kStep);
}

void Drums(baker::Signal& out) {
    baker::Signal kick = baker::Tone(baker::Wave::Sine, 0.25f, 120.0f, 40.0f);
    baker::ApplyExpDecay(kick, 5.0f);
    baker::Signal hat = baker::Tone(baker::Wave::Noise, 0.05f, 1, 1, 9);
    hat.HighPass(6000.0f);
    baker::ApplyExpDecay(hat, 7.0f);
    baker::Signal openHat = baker::Tone(baker::Wave::Noise, 0.16f, 1, 1, 13);
    openHat.HighPass(5000.0f);
    baker::ApplyExpDecay(openHat, 5.0f);
    baker::Signal snare = baker::Tone(baker::Wave::Noise, 0.18f, 1, 1, 21);
    snare.LowPass(5000.0f);
    snare.Mix(baker::Tone(baker::Wave::Triangle, 0.18f, 220.0f, 160.0f), 0, 0.4f);
    baker::ApplyExpDecay(snare, 6.0f);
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
    baker::Signal music(kLength + kTail);
    Harmony(music);
    Melody(music);
    Drums(music);
    // Exactly the loop and its tail, the tail then folded onto the start.
    music.samples.resize(static_cast<std::size_t>((kLength + kTail) * music.rate), 0.0f);
    baker::WrapTail(music, kTail);
    music.Normalise(0.6f);
    bake.Write("stage_1.ogg", baker::EncodeOggVorbis(music, 0.4f));
}
