// The enemies of stage 1. Each builder assembles one Enemy for the Enemies list, with hit points
// and weapons scaled by the current stage's difficulty, and returns it without adding it
// anywhere. Builders that take a Mover take it over.
#pragma once

class Enemy;
class Mover;

// A raptor drone that wanders between waypoints and leaves after a few; a gun in its beak and
// one at each wing tip firing sideways.
Enemy* CreateBirdEnemy(float x, float z);
// A dart diving straight down the screen, firing fans of three.
Enemy* CreateFighterEnemy(float x, float z);
// The dart on a mover of its wave's making (a path), turned towards the player.
Enemy* CreatePathFighterEnemy(Mover* mover);
// A spinning turret flying at (vx, vz), firing fast single shots.
Enemy* CreatePotEnemy(float x, float z, float vx, float vz);
// A gunship drifting down the screen, its two ear cannons aimed at the player.
Enemy* CreateRabbitEnemy(float x, float z);
// A tumbling mine flying at (vx, vz); one hit ends it. No weapon.
Enemy* CreateMineEnemy(float x, float z, float vx, float vz);
// An interceptor on a mover of its wave's making (a path), with two guns.
Enemy* CreatePathCeptorEnemy(Mover* mover);
// The interceptor flying straight down the screen.
Enemy* CreateCeptorEnemy(float x, float z);
