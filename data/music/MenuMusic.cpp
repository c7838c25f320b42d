// "menu.ogg": the main menu's loop, 32 bars at 100 beats per minute in A minor (76.8 s), mono 44,100 Hz.
//
//   bars    section     chords               voices
//   0-15    A           Am F C G (x 4)       bass, arp, pad and hats; the kick from bar 2, the snare from bar 4
//   16-31   B           Dm Am F E (x 4)      the same with the bells' tune over it and open hats; the closing E
//                                            turns back to the opening Am
//
// The player seeks to 0 at the end, so the drumless opening is also the return: the rendered tail is folded
// back onto the start.
#include <string>
#include <vector>

#include "data/music/MusicKit.h"

namespace {

using music::Rest;

constexpr music::Grid kGrid{100.0f};
constexpr int kBars = 32;

enum Chord { Am, F, C, G, Dm, E };
bool SectionB(int bar) { return bar >= 16; }
Chord ChordOf(int bar) {
    constexpr Chord kA[4] = {Am, F, C, G};
    constexpr Chord kB[4] = {Dm, Am, F, E};
    return SectionB(bar) ? kB[bar % 4] : kA[bar % 4];
}

const char* const kRoots[] = {"A2", "F2", "C3", "G2", "D2", "E2"};
const std::vector<std::string> kArps = {
    "A3 C4 E4 A4 E4 C4 A3 C4 E4 A4 C5 A4 E4 C4 A3 E3", "F3 A3 C4 F4 C4 A3 F3 A3 C4 F4 A4 F4 C4 A3 F3 C3",
    "C4 E4 G4 C5 G4 E4 C4 E4 G4 C5 E5 C5 G4 E4 C4 G3", "G3 B3 D4 G4 D4 B3 G3 B3 D4 G4 B4 G4 D4 B3 G3 D3",
    "D4 F4 A4 D5 A4 F4 D4 F4 A4 D5 F5 D5 A4 F4 D4 A3", "E3 G#3 B3 E4 B3 G#3 E3 G#3 B3 E4 G#4 E4 B3 G#3 E3 B2"};
// The pad holds two chord tones for the whole bar.
const char* const kPads[] = {"A3", "F3", "E3", "D3", "D3", "E3"};
const char* const kPadThirds[] = {"C4", "A3", "G3", "B3", "F3", "G#3"};
// The bells' tune over the B, eight bars played twice.
const std::vector<std::string> kBells = {"A5--- F5- D5- A5--- D6- A5-",   "C6------- B5- A5- E5---",
                                         "A5--- C6- A5- F5--- A5- C6-",   "B5------- G#5--- E5---",
                                         "D6--- A5- F5- D6- E6- F6- D6-", "E6------- C6- B5- A5---",
                                         "C6--- A5- F5- A5- C6- F6---",   "E6------- . . . . D6- B5-"};

void Harmony(baker::Signal& out) {
    std::string bass, arp, pad, padThird;
    for (int bar = 0; bar < kBars; ++bar) {
        const int c = ChordOf(bar);
        const std::string r = kRoots[c];
        bass += r + "--- . " + r + "- . " + r + "--- " + r + "- . . ";
        arp += kArps[c] + " ";
        pad += music::Hold(kPads[c], 16);
        padThird += music::Hold(kPadThirds[c], 16);
    }
    const baker::Instrument padInst = music::SawPad(0.10f);
    baker::Sequence(out, music::SawBass(0.35f, 700.0f, 0.5f), bass, kGrid.Step());
    baker::Sequence(out, music::TriangleArp(0.16f), arp, kGrid.Step());
    baker::Sequence(out, padInst, pad, kGrid.Step());
    baker::Sequence(out, padInst, padThird, kGrid.Step());
}

void Melody(baker::Signal& out) {
    std::string bells;
    for (int bar = 0; bar < kBars; ++bar) bells += SectionB(bar) ? kBells[(bar - 16) % 8] : Rest(16);
    music::PlayEchoed(out, music::SineBell(0.16f, 0.5f, 0.1f), bells, kGrid);
}

void Drums(baker::Signal& out) {
    const baker::Signal kick = music::Kick(), hat = music::Hat(), openHat = music::OpenHat();
    const baker::Signal snare = music::Snare(0);
    for (int bar = 0; bar < kBars; ++bar)
        for (int step = 0; step < 16; ++step) {
            const float t = kGrid.StepTime(bar, step);
            if (step % 8 == 0 && bar >= 2) out.Mix(kick, t, 0.55f);
            if (step % 8 == 4 && bar >= 4) out.Mix(snare, t, 0.25f);
            if (step % 2 == 0) out.Mix(hat, t, step % 4 == 2 ? 0.12f : 0.06f);
            if (SectionB(bar) && step % 4 == 2) out.Mix(openHat, t, 0.05f);
        }
}

}  // namespace

SKYVORN_RECIPE(MenuMusic) {
    music::CheckBars(bake, "menu arp", kArps);
    music::CheckBars(bake, "menu bells", kBells);
    baker::Signal track(kGrid.StepTime(kBars, 0) + 2.0f);
    Harmony(track);
    Melody(track);
    Drums(track);
    music::CloseLoop(track, kGrid.LoopSamples(kBars));
    bake.Write("menu.ogg", music::EncodeTrack(track));
}
