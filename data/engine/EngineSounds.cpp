// Sound effects of the engine's own screens.
#include "tools/baker/Recipe.h"
#include "tools/baker/Synth.h"

SKYVORN_RECIPE(MenuClick) {
    // A short bright tick: a falling square blip over a click of noise.
    baker::Signal blip = baker::Tone(baker::Wave::Square, 0.06f, 1800.0f, 900.0f);
    baker::ApplyExpDecay(blip, 6.0f);
    blip.LowPass(6000.0f);
    baker::Signal tick = baker::Tone(baker::Wave::Noise, 0.015f, 1.0f, 1.0f, 3);
    baker::ApplyExpDecay(tick, 8.0f);
    baker::Signal click(0.07f);
    click.Mix(blip, 0.0f, 0.6f);
    click.Mix(tick, 0.0f, 0.5f);
    click.Normalise(0.8f);
    bake.Write("menu_click.wav", baker::EncodeWave16(click));
}
