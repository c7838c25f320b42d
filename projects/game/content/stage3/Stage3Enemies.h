// The enemies of stage 3. Each builder assembles one Enemy for the Enemies list, with hit points
// and weapons scaled by the current stage's difficulty, and returns it without adding it
// anywhere. Builders that take a Mover take it over.
#pragma once

class Enemy;
class Mover;

// A flyer on a mover of its wave's making (a path), firing two shots spread to both sides. Its
// guns start from a timer of `phase`: a negative phase holds back the first volley.
Enemy* CreateFlyerEnemy(Mover* mover, float phase);
// A heavy crusher wandering through five waypoints before it leaves downwards, turned towards
// the player.
Enemy* CreateCrusherEnemy(float x, float z);
// A mine weaving down the screen at a drawn speed, spinning; one hit ends it. No weapon.
Enemy* CreateLev3MineEnemy(float x, float z);
// A fighter diving straight down with a drawn drift sideways, firing ahead.
Enemy* CreateAwingEnemy(float x, float z);
// A turning station weaving slowly down, firing full rings.
Enemy* CreateStationEnemy(float x, float z);
// The crystal chain's head, its bind pieces (no weapon) and its middle pieces, each on a mover
// of its wave's making.
Enemy* CreateCrystalHeadEnemy(Mover* mover);
Enemy* CreateCrystalBindEnemy(Mover* mover);
Enemy* CreateCrystalMidEnemy(Mover* mover);
