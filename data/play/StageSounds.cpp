// The stage's sound effects: mono 16-bit 44,100 Hz RIFF WAVE. Every effect is built from layers, each scaled
// to its own level before mixing, then loses any DC with a 25-Hz high-pass, fades in and out over 3 ms and is
// scaled to its peak last, so that many of them playing at once stay within range.
#include <cmath>
#include <cstdint>

#include "tools/baker/Recipe.h"
#include "tools/baker/Synth.h"

namespace {

using baker::Signal;
using baker::Tone;
using baker::Wave;

// A layer scaled to a level of its own: filtered noise and tones differ a lot in loudness.
Signal Level(Signal s, float level) {
    s.Normalise(level);
    return s;
}

Signal Noise(float seconds, std::uint32_t seed) { return Tone(Wave::Noise, seconds, 1.0f, 1.0f, seed); }

float Cents(float hz, float cents) { return hz * std::pow(2.0f, cents / 1200.0f); }

void Finish(baker::Bakery& bake, const char* name, Signal s, float peak) {
    s.HighPass(25.0f);
    baker::FadeEdges(s, 0.003f);
    s.Normalise(peak);
    bake.Write(name, baker::EncodeWave16(s));
}

}  // namespace

SKYVORN_RECIPE(PlayerShootSound) {
    // A falling square zap with a hiss of high noise at its front.
    Signal zap = Tone(Wave::Square, 0.09f, 1400.0f, 500.0f);
    baker::ApplyExpDecay(zap, 7.0f);
    zap.LowPass(5000.0f);
    Signal hiss = Noise(0.015f, 11);
    hiss.HighPass(3000.0f);
    baker::ApplyExpDecay(hiss, 4.0f);
    Signal s(0.09f);
    s.Mix(Level(zap, 1.0f), 0);
    s.Mix(Level(hiss, 0.6f), 0);
    Finish(bake, "player_shoot.wav", s, 0.30f);
}

SKYVORN_RECIPE(PlayerHitSound) {
    // A heavy falling buzz under a thud of low noise.
    Signal buzz = Tone(Wave::Saw, 0.3f, 220.0f, 70.0f);
    buzz.LowPass(3000.0f);
    Signal thud = Noise(0.3f, 12);
    thud.LowPass(1500.0f);
    thud.LowPass(1500.0f);
    Signal s(0.3f);
    s.Mix(Level(buzz, 0.8f), 0);
    s.Mix(Level(thud, 0.8f), 0);
    baker::ApplyExpDecay(s, 5.0f);
    Finish(bake, "player_hit.wav", s, 0.60f);
}

SKYVORN_RECIPE(EnemyShootSound) {
    // A rising triangle chirp over a low sine, so that enemy fire reads apart from the player's falling zap.
    Signal chirp = Tone(Wave::Triangle, 0.12f, 600.0f, 1100.0f);
    Signal body = Tone(Wave::Sine, 0.12f, 150.0f, 150.0f);
    Signal s(0.12f);
    s.Mix(Level(chirp, 1.0f), 0);
    s.Mix(Level(body, 0.6f), 0);
    baker::ApplyExpDecay(s, 6.0f);
    Finish(bake, "enemy_shoot_1.wav", s, 0.25f);
}

SKYVORN_RECIPE(EnemyHitSound) {
    // A short metallic tick: two squares a little under a fourth apart, low end removed.
    Signal s(0.05f);
    s.Mix(Tone(Wave::Square, 0.05f, 2400.0f, 2400.0f), 0, 0.5f);
    s.Mix(Tone(Wave::Square, 0.05f, 3130.0f, 3130.0f), 0, 0.5f);
    baker::ApplyEnvelope(s, 0.004f, 0.0f, 1.0f, 0.0f);  // a 4-ms strike: the high-pass turns a bare step into a spike
    baker::ApplyExpDecay(s, 10.0f);
    s.HighPass(800.0f);
    Finish(bake, "enemy_hit_1.wav", s, 0.25f);
}

SKYVORN_RECIPE(ExplodeSound) {
    // A bright crack that darkens as it dies: three noise layers, each duller and longer than the last, over
    // a sinking sine boom.
    Signal crack = Noise(0.15f, 21);
    crack.LowPass(6000.0f);
    baker::ApplyExpDecay(crack, 4.0f);
    Signal roar = Noise(0.4f, 22);
    roar.LowPass(1500.0f);
    baker::ApplyExpDecay(roar, 3.0f);
    Signal rumble = Noise(0.8f, 23);
    rumble.LowPass(400.0f);
    rumble.LowPass(400.0f);
    baker::ApplyEnvelope(rumble, 0.01f, 0.2f, 0.6f, 0.0f);
    baker::ApplyExpDecay(rumble, 2.5f);
    Signal boom = Tone(Wave::Sine, 0.8f, 90.0f, 35.0f);
    baker::ApplyExpDecay(boom, 3.0f);
    Signal s(0.8f);
    s.Mix(Level(crack, 0.6f), 0);
    s.Mix(Level(roar, 0.6f), 0);
    s.Mix(Level(rumble, 0.7f), 0);
    s.Mix(Level(boom, 0.7f), 0);
    Finish(bake, "explode.wav", s, 0.70f);
}

SKYVORN_RECIPE(RocketSound) {
    // A launch whoosh of band-limited noise with a faint rising saw motor.
    Signal whoosh = Noise(0.6f, 31);
    whoosh.HighPass(800.0f);
    whoosh.LowPass(4000.0f);
    whoosh.LowPass(4000.0f);
    baker::ApplyEnvelope(whoosh, 0.05f, 0.25f, 0.5f, 0.3f);
    Signal motor = Tone(Wave::Saw, 0.6f, 180.0f, 420.0f);
    baker::ApplyEnvelope(motor, 0.05f, 0.2f, 0.7f, 0.35f);
    Signal s(0.6f);
    s.Mix(Level(whoosh, 1.0f), 0);
    s.Mix(Level(motor, 1.0f), 0, 0.15f);
    Finish(bake, "rocket.WAV", s, 0.45f);
}

SKYVORN_RECIPE(CollectSound) {
    // Two bright notes a fifth apart, E6 then B6 70 ms later, each with a sine an octave above.
    auto note = [](float hz, float seconds) {
        Signal n = Tone(Wave::Triangle, seconds, hz, hz);
        n.Mix(Tone(Wave::Sine, seconds, 2.0f * hz, 2.0f * hz), 0, 0.35f);
        baker::ApplyExpDecay(n, 5.0f);
        return n;
    };
    const float e6 = baker::NoteFrequency("E6"), b6 = baker::NoteFrequency("B6");
    Signal s(0.25f);
    s.Mix(note(e6, 0.25f), 0, 0.6f);
    s.Mix(note(b6, 0.18f), 0.07f, 0.6f);
    Finish(bake, "collect.wav", s, 0.45f);
}

SKYVORN_RECIPE(AppearSound) {
    // A rising shimmer: a sine sweep doubled 12 cents up, swelling in quickly and fading out.
    Signal s = Tone(Wave::Sine, 0.2f, 1800.0f, 3600.0f);
    s.Mix(Tone(Wave::Sine, 0.2f, Cents(1800.0f, 12.0f), Cents(3600.0f, 12.0f)), 0);
    baker::ApplyEnvelope(s, 0.03f, 0.05f, 0.7f, 0.12f);
    Finish(bake, "appear.wav", s, 0.25f);
}

SKYVORN_RECIPE(DangerSound) {
    // A two-tone alarm, 660 and 880 Hz, twice, with short gaps so that each beep reads.
    Signal s(1.0f);
    for (int i = 0; i < 4; ++i) {
        const float hz = i % 2 == 0 ? 660.0f : 880.0f;
        Signal beep = Tone(Wave::Square, 0.22f, hz, hz);
        baker::ApplyEnvelope(beep, 0.005f, 0.05f, 0.8f, 0.03f);
        s.Mix(beep, 0.25f * i, 1.0f);
    }
    s.LowPass(2500.0f);
    Finish(bake, "danger.wav", s, 0.45f);
}

SKYVORN_RECIPE(PoingSound) {
    // A soft bell ping: a sine and a triangle a fifth above, struck and ringing out within one blink.
    Signal s(0.18f);
    s.Mix(Tone(Wave::Sine, 0.18f, 1320.0f, 1320.0f), 0, 0.7f);
    s.Mix(Tone(Wave::Triangle, 0.18f, 1980.0f, 1980.0f), 0, 0.3f);
    baker::ApplyExpDecay(s, 5.0f);
    Finish(bake, "poing.wav", s, 0.35f);
}

SKYVORN_RECIPE(ShockwaveSound) {
    // A deep sinking blast: a sine falling from 70 to 28 Hz under dark rumble, with a short bright burst on
    // top at the start.
    Signal drop = Tone(Wave::Sine, 1.4f, 70.0f, 28.0f);
    baker::ApplyEnvelope(drop, 0.01f, 0.3f, 0.7f, 0.0f);
    baker::ApplyExpDecay(drop, 2.0f);
    Signal rumble = Noise(1.4f, 41);
    rumble.LowPass(700.0f);
    baker::ApplyExpDecay(rumble, 3.0f);
    Signal burst = Noise(0.2f, 42);
    burst.HighPass(2000.0f);
    baker::ApplyExpDecay(burst, 4.0f);
    Signal s(1.4f);
    s.Mix(Level(drop, 0.8f), 0);
    s.Mix(Level(rumble, 0.6f), 0);
    s.Mix(Level(burst, 0.4f), 0);
    Finish(bake, "shockwave.wav", s, 0.70f);
}

SKYVORN_RECIPE(WingsSound) {
    // Two soft wing beats: bursts of dark noise 0.12 s apart, each swelling and falling away.
    auto beat = [](std::uint32_t seed) {
        Signal b = Noise(0.22f, seed);
        for (int pass = 0; pass < 3; ++pass) b.LowPass(900.0f);  // steeper: one pole lets too much hiss through
        baker::ApplyEnvelope(b, 0.04f, 0.18f, 0.0f, 0.0f);
        return Level(b, 1.0f);
    };
    Signal s(0.35f);
    s.Mix(beat(51), 0);
    s.Mix(beat(52), 0.12f, 0.8f);
    Finish(bake, "wings.wav", s, 0.35f);
}
