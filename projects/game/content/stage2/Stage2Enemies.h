// The enemies of stage 2. Each builder assembles one Enemy for the Enemies list, with hit points
// and weapons scaled by the current stage's difficulty, and returns it without adding it
// anywhere. Builders that take a Mover take it over.
#pragma once

class Enemy;
class Mover;

// A jellyfish drifting down the screen on a sideways weave, firing ahead.
Enemy* CreateMackoryjEnemy(float x, float z);
// A larva jittering along (vx, vz), firing ahead.
Enemy* CreateKiewkaEnemy(float x, float z, float vx, float vz);
// The larva the boss's trunks shoot out: it wanders the field and never leaves on its own.
Enemy* CreateTrunkKiewkaEnemy(float x, float z, float vx, float vz);
// A bat flying straight at (vx, vz), turned towards the player.
Enemy* CreateBatEnemy(float x, float z, float vx, float vz);
// A spore mine of random size jittering in from near the top edge along (vx, vz); one hit ends
// it. No weapon.
Enemy* CreateLev2MineEnemy(float vx, float vz);
// A cuttlefish on a mover of its wave's making (a path).
Enemy* CreateLev2MatwaEnemy(Mover* mover);
// The snake's head, tail and middle parts, each on a mover of its wave's making.
Enemy* CreateSnakeHeadEnemy(Mover* mover);
Enemy* CreateSnakeTailEnemy(Mover* mover);
Enemy* CreateSnakeMidEnemy(Mover* mover);
