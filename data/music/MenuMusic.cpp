// "menu.ogg": the main menu's loop, 16 bars at 100 beats per minute in A minor (Am F C G), mono 44,100 Hz.
// The loop point is the end of the file, so the last bar leads back into the first.
#include <string>

#include "data/music/MusicKit.h"

namespace {

constexpr float kStep = 60.0f / 100.0f / 4.0f;  // sixteenth notes
constexpr int kBars = 16;

void Drums(baker::Signal& out) {
    const baker::Signal kick = music::Kick();
    const baker::Signal hat = music::Hat();
    const baker::Signal snare = music::Snare(0);
    for (int bar = 0; bar < kBars; ++bar)
        for (int step = 0; step < 16; ++step) {
            const float t = (bar * 16 + step) * kStep;
            if (step % 8 == 0 && bar >= 2) out.Mix(kick, t, 0.55f);
            if (step % 8 == 4 && bar >= 4) out.Mix(snare, t, 0.25f);
            if (step % 2 == 0) out.Mix(hat, t, step % 4 == 2 ? 0.12f : 0.06f);
        }
}

}  // namespace

SKYVORN_RECIPE(MenuMusic) {
    baker::Signal music(kBars * 16 * kStep);
    // Chords per bar: Am F C G, four times.
    const std::string chordRoots[4] = {"A2", "F2", "C3", "G2"};
    const std::string arpeggios[4] = {
        "A3 C4 E4 A4 E4 C4 A3 C4 E4 A4 C5 A4 E4 C4 A3 E3", "F3 A3 C4 F4 C4 A3 F3 A3 C4 F4 A4 F4 C4 A3 F3 C3",
        "C4 E4 G4 C5 G4 E4 C4 E4 G4 C5 E5 C5 G4 E4 C4 G3", "G3 B3 D4 G4 D4 B3 G3 B3 D4 G4 B4 G4 D4 B3 G3 D3"};
    // Pads hold two chord tones for the whole bar.
    const std::string pads[4] = {"A3", "F3", "E3", "D3"};
    const std::string padThirds[4] = {"C4", "A3", "G3", "B3"};
    std::string bass, arp, pad, padThird;
    for (int bar = 0; bar < kBars; ++bar) {
        const int c = bar % 4;
        bass += chordRoots[c] + "--- . " + chordRoots[c] + "- . " + chordRoots[c] + "--- " + chordRoots[c] + "- . . ";
        arp += arpeggios[c] + " ";
        pad += pads[c] + std::string(15, '-') + " ";
        padThird += padThirds[c] + std::string(15, '-') + " ";
    }
    const baker::Instrument bassInst = music::SawBass(0.35f, 700.0f, 0.5f);
    const baker::Instrument arpInst = music::TriangleArp(0.16f);
    const baker::Instrument padInst = music::SawPad(0.10f);
    baker::Sequence(music, bassInst, bass, kStep);
    baker::Sequence(music, arpInst, arp, kStep);
    baker::Sequence(music, padInst, pad, kStep);
    baker::Sequence(music, padInst, padThird, kStep);
    Drums(music);
    music.Normalise(0.85f);
    bake.Write("menu.ogg", baker::EncodeOggVorbis(music, 0.3f));
}
