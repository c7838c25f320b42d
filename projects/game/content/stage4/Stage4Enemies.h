// The enemies of stage 4. Each builder assembles one Enemy for the Enemies list, with hit points
// and weapons scaled by the current stage's difficulty, and returns it without adding it
// anywhere.
#pragma once

class Enemy;

// A hindus crossing on a straight line, drawn from its model and an outline twin that spins with
// its roll; its hit shape and its gun's mount are the twin's tags. Fires two shots 0.4 apart
// from the twin's tag 1, turned back past a half turn from the tag's axis.
Enemy* CreateHindusEnemy(float x, float z, float vx, float vz);
// A szyszka on a straight line, drawn from its model and an outline twin, firing at the player.
Enemy* CreateSzyszkaEnemy(float x, float z, float vx, float vz);
// A mine wandering through d/4 + 3 waypoints before it leaves downwards, spinning; one hit more
// with every difficulty. No weapon.
Enemy* CreateLev4MineEnemy(float x, float z);
// A gruszka on a straight line, turned towards the player, firing ahead.
Enemy* CreateGruszkaEnemy(float x, float z, float vx, float vz);
// A jackal on a jittering line, firing spirals from a random start.
Enemy* CreateJackalEnemy(float x, float z, float vx, float vz);
// A sokowir sinking straight down, faster with the difficulty, spinning and firing full rings.
Enemy* CreateSokowirEnemy(float x, float z);
// A jackal weaving down the screen on a fast sine from a drawn phase; stouter than the plain one.
Enemy* CreateWeavingJackalEnemy(float x, float z);
