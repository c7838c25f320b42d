// The numbers that float up from where the player scored 10 points or more at once. Each popup is
// fixed in screen space at its creation, rises and fades out within 1.5 seconds. They form one
// list from the newest to the oldest, headed by g_ScorePopups, which the stage ages every frame
// and draws over the play field with its font.
#pragma once

#include <cstdint>
#include <string>

class BitmapFont;

class ScorePopup {
public:
    static constexpr float Lifetime = 1.5f;

    std::int32_t screenX, screenY;  // the projection of the world point, truncated toward zero
    std::string text;
    float age = 0.0f;
    ScorePopup* next;  // older; null at the tail

    // Projects (x, y, z) with the stage's viewport, projection and camera (without a stage the
    // popup sits at the screen's corner), copies the text and becomes the head of g_ScorePopups.
    ScorePopup(float x, float y, float z, const char* text);
    // Deletes every popup after this one too, so deleting the head deletes the whole list.
    ~ScorePopup();
    ScorePopup(const ScorePopup&) = delete;
    ScorePopup& operator=(const ScorePopup&) = delete;
};

extern ScorePopup* g_ScorePopups;

// Ages every popup by dt; the first one that is now older than 1.5 s is deleted with every
// older one behind it.
void UpdateScorePopups(float dt);
// Prints every popup from the newest, centred, rising 100 pixels per second on a 1024-pixel-high
// screen and fading from white to a transparent orange.
void DrawScorePopups(BitmapFont* font, std::int32_t page);
// Deletes the whole list.
void ClearScorePopups();
