// What the in-game menu reads and asks of the stage: whether every stage of the difficulty has been
// cleared, the stage's music started again from its beginning, and the music's volume set from the
// stage's music level.
#pragma once

class Stage;

// Rewinds the stage's music and plays it looping at the stage's music volume; nothing without music.
void StartStageMusic(Stage* stage);
// Sets the stage's music to the stage's music volume (0..10 through VolumeFromLevel).
void ApplyStageMusicVolume(Stage* stage);

// Set by the stage flow when the last stage of a difficulty has been cleared; the stage-clear menu
// reads it for its completion line, panel tint and fireworks.
extern bool g_AllStagesCompleted;
