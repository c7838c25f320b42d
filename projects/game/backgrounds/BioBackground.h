// The sky of the second stage: a warm swamp ground scrolling slowly under a faint haze and a slow
// overlay, all three from one picture. The stage's Scenery list is drawn first, under the ground;
// in a boss phase the background puts one effect object into that list and kills it afterwards.
#pragma once

#include "projects/game/backgrounds/StageBackground.h"

class Enemy;
struct TextureResource;

class BioBackground : public StageBackground {
public:
    static constexpr DWORD GroundColour = 0xFFFF9664;
    static constexpr DWORD HazeColour = 0x1EFFFFFF;
    static constexpr DWORD OverlayColour = 0x37FFFFFF;
    static constexpr DWORD AlphaReference = 10;
    static constexpr std::int32_t BossObjectDamage = 100;
    // The picture's floor colour, shown when the swamp picture is missing.
    static constexpr DWORD MireColour = 0xFF0C0A06;

    TextureResource* swampTexture;
    // The boss phase's object in the stage's Scenery list, which owns it; null when there is none.
    Enemy* bossObject = nullptr;

    // Acquires the swamp picture.
    BioBackground();

    // The scroll clock. Always true.
    bool Update(double dt, InputState* input) override;
    // The Scenery list, then the ground, the haze and the overlay. Always true.
    bool Draw() override;

    // Builds the boss object into the stage's Scenery list when there is none.
    void StartBossEffect() override;
    // Damages the boss object while it lives and forgets it once the damage killed it. An object
    // the stage has taken out of its list (cleared with the list, or never listed) is forgotten
    // without a message, since the list deleted it.
    void StopBossEffect() override;

    // The boss object, unlisted: a still model effect in the middle of the field that never
    // collides. The caller adds it to the stage.
    static Enemy* MakeBossObject();

private:
    bool BossObjectListed() const;
};
