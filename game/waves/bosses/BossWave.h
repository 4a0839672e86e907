// What the boss waves share: a boss (or a pair of elite creatures) takes the place of a formation.
// Their start raises the boss flag before the base start, which then stops the starfield and, with
// no music of the wave's own, plays the boss fight (5). The space-ship fights play their own stream
// (6) and look at a field twice as wide. The wave ends by the base rule: once the boss is gone.
//
// The classes derive from these in the code only; their registry parent stays `Wave`, and each
// declares its own Start and CreateWave call classes.
#pragma once

#include "game/waves/Wave.h"
#include "game/waves/WaveBuild.h"

class BossWave : public Wave
{
public:
    static constexpr int32_t MUSIC_SHIP_FIGHT = 6;
    static constexpr float WIDE_ZOOM = 2.0f;

    void local_start() override
    {
        bBossWave = true;
        Wave::local_start();
    }

protected:
    // A boss made by its constructor and its own construct call, published and in the enemy layer.
    template <class T> static T* spawnBoss()
    {
        T* boss = wavebuild::spawnEnemy<T>();
        wavebuild::placeInLayer(boss, wavebuild::enemyLayer());
        return boss;
    }
};

// The fights against the space ship: its own music, then the doubled field.
class MothershipBossWave : public BossWave
{
public:
    void local_start() override
    {
        bBossWave = true;
        music = MUSIC_SHIP_FIGHT;
        Wave::local_start();
        zoom = WIDE_ZOOM;
    }
};
