// What world objects and player records read of the running game's controller: difficulty and
// planet, the unlockables, the play rectangles, the two collision-circle lists, the wave's
// statistics and the layers new objects join. Each network role's world has its own controller;
// the controller of the current role's world is the one found.
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/UString.h"
#include "engine/core/text/V3.h"
#include "engine/media/graphics/Vertex.h"
#include "game/session/GameStatistics.h"

#include <cstdint>
#include <functional>

class Camera;
class LevelView;
class NetRoleBase;

class GameControllerView
{
public:
    enum Unlockable : int32_t {
        UNLOCKABLEPOINTSINDICATOR = 2,
        UNLOCKABLEPROGRESSINDICATOR = 3,
        UNLOCKABLESPACESHIP_BLACK = 16,
        UNLOCKABLESPACESHIP_WHITE = 17,
        UNLOCKABLESPACESHIP_GOLD = 18,
        UNLOCKABLESCORING_ONELIFE = 24,
        UNLOCKABLESCORING_NOEXTRALIVES = 25,
        UNLOCKABLESCORING_HALVEMISSILES = 26,
        UNLOCKABLESCORING_NOPOWERUPS = 27,
        UNLOCKABLE_COUNT = 28,
    };

    // Belongs to the role current while it is built (or to no role).
    GameControllerView();
    virtual ~GameControllerView();
    GameControllerView(const GameControllerView&) = delete;
    GameControllerView& operator=(const GameControllerView&) = delete;

    // The controller of the current role's world, or null when that world has none.
    static GameControllerView* current();

    // The level of the current planet, or none.
    virtual LevelView* loadedLevel() const { return nullptr; }
    // Shows a zone's strip where the level's point (in the level camera's space) lies on the play
    // screen; unset: nothing to show it on.
    std::function<void(const V3& levelPoint, float radius, bool bSafe)> showZoneStrip;

    // When a ship's last life is lost, on every peer alike: whether the player gets it back (a
    // test run that must play on); the controller counts that as a cheat. No by default.
    virtual bool givesLastLifeBack() { return false; }
    // How far the hyperspace starfield has blended in over the background, 0 to 1.
    virtual float backgroundBlendLevel() const { return 0.0f; }
    // The play camera's roll (its shake), which the level's layer cameras take on.
    virtual float playCameraRoll() const { return 0.0f; }
    // A point of the loaded level's space at the place of the play world that shows at the same
    // spot on the screen (at the point's depth); unchanged without a level or a play world.
    virtual V3 levelToWorld(const V3& levelPoint) const { return levelPoint; }
    // The way back: a point of the play world to the loaded level's space.
    virtual V3 worldToLevel(const V3& worldPoint) const { return worldPoint; }

    bool hasUnlockable(int32_t index) const { return index >= 0 && index < UNLOCKABLE_COUNT && unlockables[index]; }
    bool hasHandicap(int32_t index) const
    {
        return index >= 0 && index < UNLOCKABLE_COUNT && missionUnlockables[index];
    }

    NetRoleBase* role;
    int32_t difficulty = 0;
    int32_t planet = 0;
    int32_t wave = 0;
    bool unlockables[UNLOCKABLE_COUNT] = {};
    bool missionUnlockables[UNLOCKABLE_COUNT] = {};
    // y grows upwards: top is the larger y.
    FloatRect visibleArea{-400.0f, 300.0f, 400.0f, -300.0f};
    FloatRect playArea{-400.0f, 300.0f, 400.0f, -300.0f};
    // World units per screen pixel of the game camera.
    float pixelScale = 1.0f;
    // Lists of ObjectRefNode children pointing at circles.
    ZeqBase enemyCircles;
    ZeqBase playerCircles;
    GameStatistics waveStatistics{};
    ZeqBase* shipLayer = nullptr;
    ZeqBase* effectsLayer = nullptr;
    // The player weapons' muzzle flashes, local to each peer, above the player shots.
    ZeqBase* playerFlashLayer = nullptr;
    // The camera of the loaded level, whose travel the level-space navigation commands follow;
    // none without a level.
    Camera* levelCamera = nullptr;
    // Local trails and bubbles beneath the shots.
    ZeqBase* lowEffectLayer = nullptr;
    // Every enemy projectile, beam and force field; a super weapon's explosion empties it on every peer.
    ZeqBase* enemyShotLayer = nullptr;
    // Free satellites, which a ship's dock can take.
    ZeqBase* satelliteLayer = nullptr;

    // What the HUD and the root object tell the game. The HUD's three touch buttons (menu, missile,
    // fire) on the HUD camera's plane, in pixels about the screen centre.
    V3 touchButtons[3];
    // The HUD's list of bonus popups on this peer (unset: no HUD draws here), and the side of the
    // screen (-1 left, +1 right) the popups slide in from.
    ObjectRef hudBonusList;
    int32_t hudSide = -1;
    // An in-game menu is over the game: the local player's controls are not read.
    bool bMenuOverlayOpen = false;
    // The chat line is open on this peer: the same.
    bool bChatEntryOpen = false;
};

// The engine's frame number (0 without an engine).
int32_t gameFrameNumber();
// The time keeper's physical time in seconds (0 without one).
double gamePhysicalTime();
