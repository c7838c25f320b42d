// What the in-game menu reads and asks of the stage: whether every stage of the difficulty has been
// cleared, the stage's music started again from its beginning, and the music's volume set from the
// stage's music level.
#pragma once

class Stage;

// The stage's StartStageMusic: its track taken anew and played looping from its start at the
// stage's music volume; nothing for a null stage or one without a track.
void StartStageMusic(Stage* stage);
// The stage's ApplyMusicVolume (0..10 through VolumeFromLevel); nothing for a null stage.
void ApplyStageMusicVolume(Stage* stage);

// Set by the stage flow when the last stage of a difficulty has been cleared; the stage-clear menu
// reads it for its completion line, panel tint and fireworks.
extern bool g_AllStagesCompleted;
