// "logo.ogg": the sting under the opening logo, played once, mono 44,100 Hz. Bells climb C5 E5 G5 C6 over a pad
// that swells in with the picture; a low hit lands at 2.8 s as the picture's fade-in ends, and all of it has rung
// out by 3.5 s. Silence follows to 10 s: the logo holds about 7 s, and a track that has finished replays the end of
// its buffer, which must then be silent.
#include "data/music/MusicKit.h"

namespace {

constexpr float kLength = 10.0f;
constexpr float kHit = 2.8f;

void Pad(baker::Signal& out) {
    // C major spread over two octaves, swelling until the hit and then dying with it.
    const char* const notes[] = {"C3", "G3", "C4", "E4"};
    baker::Instrument pad = music::SawPad(0.09f);
    pad.attack = kHit - 0.1f;
    pad.decay = 0.1f;
    pad.sustain = 1.0f;
    pad.release = 0.6f;
    pad.lowPassHz = 1200.0f;
    for (int v = 0; v < 4; ++v) baker::Sequence(out, pad, notes[v], kHit + 0.6f, 0, 60 + v);
}

void Bells(baker::Signal& out) {
    const char* const notes[] = {"C5", "E5", "G5", "C6"};
    for (int i = 0; i < 4; ++i) {
        const float hz = baker::NoteFrequency(notes[i]);
        // Each bell rings until the hit, the last one over it.
        const float start = 0.5f + 0.55f * i;
        baker::Signal bell = baker::Tone(baker::Wave::Sine, 3.3f - start, hz, hz);
        bell.Mix(baker::Tone(baker::Wave::Sine, 3.3f - start, hz * 2.0f, hz * 2.0f), 0, 0.25f);
        baker::ApplyExpDecay(bell, 3.0f);
        baker::FadeEdges(bell, 0.002f);
        out.Mix(bell, start, 0.14f + 0.02f * i);
    }
}

void Hit(baker::Signal& out) {
    baker::Signal boom = baker::Tone(baker::Wave::Sine, 0.7f, 90.0f, 35.0f);
    baker::ApplyExpDecay(boom, 4.0f);
    baker::FadeEdges(boom, 0.002f);
    out.Mix(boom, kHit, 0.8f);
    out.Mix(music::Tom(70.0f), kHit, 0.4f);
    baker::Signal wash = music::Crash();
    wash.samples.resize(static_cast<std::size_t>(0.7f * wash.rate));
    baker::FadeEdges(wash, 0.3f);
    out.Mix(wash, kHit, 0.08f);
}

}  // namespace

SKYVORN_RECIPE(LogoMusic) {
    baker::Signal sting(kLength);
    Pad(sting);
    Bells(sting);
    Hit(sting);
    sting.samples.resize(static_cast<std::size_t>(kLength * sting.rate), 0.0f);
    sting.HighPass(25.0f);
    sting.Normalise(0.6f);
    bake.Write("logo.ogg", music::EncodeTrack(sting));
}
