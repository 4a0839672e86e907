// The pilot at the keys: each frame it looks at the world, keeps in mind what it saw in the earlier
// frames of the wave, picks the spot for the local player's ship and holds the keys that fly it
// there and fire its gun.
#pragma once

#include "game/player/PlayerInfo.h"
#include "game/session/autopilot/Dodging.h"
#include "game/session/autopilot/Gun.h"
#include "game/session/autopilot/Powerups.h"
#include "game/session/autopilot/Prey.h"
#include "game/session/autopilot/Threats.h"
#include "game/session/autopilot/Zone.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class GameController;

namespace Autopilot
{

// What the pilot remembers between frames: where each threat was, to tell how it moves, and the
// spot it flew to.
class Watch
{
public:
    // The threats in `gc`'s world now (see ThreatWatch::look).
    const std::vector<Threat>& look(const GameController& gc);
    // The spot for the local player's ship this frame.
    V3 spotFor(const GameController& gc, const PlayerInfo& player);
    // Its keys: towards the spot, fire as holdsFire tells.
    PlayerInfo::FedKeys keys(const PlayerInfo& player);

private:
    // The safe zone the current wave marked, if it marked one: the pilot keeps the ship in it for
    // the rest of the wave, long after its ring has faded.
    using SafeZone = Zone;
    void lookForSafeZone(const GameController& gc);

    ThreatWatch threats;
    // Each local player's last spot.
    std::map<const PlayerInfo*, V3> spots;
    // How long each local player's ship has been held short of its wanted spot.
    std::map<const PlayerInfo*, Hold> holds;
    // How far back the gun's recoil throws each local player's ship (see Flight::recoil).
    std::map<const PlayerInfo*, Kick> recoils;
    V3 recoilBehind(const GameController& gc, const PlayerInfo& player);
    std::optional<SafeZone> safeZone;
    // Which wave the pilot's memory of it belongs to: the wave object and its number, as a new wave
    // may well be made where the last one was freed.
    struct WaveSeen {
        const void* wave = nullptr;
        int32_t number = -1;
        bool operator==(const WaveSeen&) const = default;
    };
    static WaveSeen waveOf(const GameController& gc);
    WaveSeen safeZoneWave;
    // The turned heading the view was last seen at in the current wave: another one after it means
    // the view swings.
    void lookForSwing(const GameController& gc);
    std::optional<float> lastTurnedHeading;
    WaveSeen swingWave;
    // Who fires the beams and warnings in view, remembered for the rest of the wave.
    void lookForBeamers(const GameController& gc);
    WaveSeen beamerWave;
    // The prey: the one shot at last, and where each was when the world's clock last stood elsewhere.
    void trackPrey(const GameController& gc);
    Aim aim;
    // The power-up the ship goes for and where it waits for it.
    Catch catching;
    std::map<const void*, V3> preyAt;
    double preyTime = -1.0;
};

} // namespace Autopilot
