// The state below the stage on the stack: the far layers of a stage's scenery. Every background
// offers the boss effect, which the stage starts in every frame of a mid-boss or boss phase and
// stops in every other frame; a background without one ignores both calls.
//
// The common base holds what every stage's sky is made of: the textures it takes from the cache
// (given back by the destructor), the scroll clock, and the full-screen layers drawn through the
// shared quad buffer. TintedBackground adds the boss effect that blends the layers' colours
// between their steady and their boss tones over two seconds.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/State.h"
#include "platform/win32/Win32Types.h"

struct TextureResource;

class StageBackground : public State {
public:
    float scrollTime = 0.0f;  // seconds since the background was made; the layers scroll by it

    // Gives back every texture it acquired.
    ~StageBackground() override;

    virtual void StartBossEffect() {}
    virtual void StopBossEffect() {}

protected:
    StageBackground() = default;
    StageBackground(const StageBackground&) = delete;
    StageBackground& operator=(const StageBackground&) = delete;

    // One reference on the named texture from the cache, given back by the destructor; null when
    // the archive has no usable image of that name.
    TextureResource* AcquireTexture(const char* name);
    // The scroll clock's step of an update.
    void AdvanceScroll(double dt) { scrollTime += static_cast<float>(dt); }

    // Binds the shared quad buffer as stream 0 with the screen vertex format, as every layer
    // draw needs (model drawing in between changes both).
    static void BindLayerStream();
    // Binds a layer's texture to stage 0; false (nothing bound) when the texture is missing, so
    // that the caller leaves out the layer instead of covering the screen with its bare colour.
    static bool BindLayerTexture(const TextureResource* texture);
    // One full-screen quad from (-1, -1) to the screen's size with the texture coordinates of
    // its top-left and bottom-right corners; coordinates beyond 0..1 repeat the texture.
    static void DrawLayer(DWORD colour, float uLeft, float vTop, float uRight, float vBottom);
    // The stage's Scenery list, drawn with the device as the caller set it; nothing without a stage.
    static void DrawScenery();
    // Clears the picture to `colour`: for a frame whose opaque layer is missing, so that the last
    // frame's picture does not show through the layers drawn over it.
    static void ClearPicture(DWORD colour);
    static void SetRenderState(DWORD state, DWORD value);

private:
    std::vector<TextureResource*> textures;  // one reference each, in the order acquired
};

// A layer colour of a tinted background: its steady colours with the boss effect off and on,
// and the two blends between them. A blend gives each channel (A, R, G, B) as
// start + trunc(slope x b), taken modulo 256, b being the seconds since the switch.
struct ChannelBlend {
    float start[4];
    float slope[4];
};

struct LayerTint {
    DWORD steadyOff;
    DWORD steadyOn;
    ChannelBlend towardsOn;   // the first two seconds after the effect was switched on
    ChannelBlend towardsOff;  // the first two seconds after it was switched off
};

// The colour of a blend at b seconds.
DWORD BlendColour(const ChannelBlend& blend, float b);

class TintedBackground : public StageBackground {
public:
    static constexpr float BlendLength = 2.0f;

    std::uint8_t bossEffectOn = 0;
    float blendTime;  // seconds since the boss effect last switched

    // Switches the effect on (off) and restarts the blend; a call that changes nothing leaves
    // the blend running, since the stage calls these in every frame.
    void StartBossEffect() override;
    void StopBossEffect() override;

    // The tint's colour now: the blend of the current direction within its two seconds, the
    // steady colour of the current state after them.
    DWORD TintColour(const LayerTint& tint) const;

protected:
    // The scroll and blend clocks' step of an update.
    void AdvanceClocks(double dt) {
        AdvanceScroll(dt);
        blendTime += static_cast<float>(dt);
    }
    // `blendStart` is the blend clock's first value: at two or more the layers start steady.
    explicit TintedBackground(float blendStart) : blendTime(blendStart) {}
};

// The background of stage `stageIndex` (0..3), made for the stage's start or its change: the
// nebula, the swamp, the warp and the ion storm; any other index gets the plain backdrop.
StageBackground* CreateStageBackground(std::int32_t stageIndex);
