// The autoplay pilot, as the game uses it: the key feed the autoplay test switch gives the local
// players. How it flies lies beside this header, one concern a file (Pilot.h holds them together).
#pragma once

#include "game/player/PlayerInfo.h"

namespace Autopilot
{

// The pilot of the autoplay test switch: it holds the local player's keys as a player would, fire
// always, and steers the ship low in its play area under a required enemy in view that its shots
// can hurt, one with an enabled circle of its own that takes damage and under no bubble (the one it
// shot at last while that stays in view, else the nearest, one seen firing beams before any other;
// ahead of it when it crosses the screen, where its shots meet it; for a part that shots cannot
// wear down, such as the joints of a boss's arms, the body it belongs to), or in the middle when
// there is none, braking in time so it comes to rest there. Like a player it keeps clear of what
// would hurt the ship: it watches the enemies' shots and circles near the ship on its own peer,
// tells from frame to frame how each one moves, and when one would come too close in the next
// moment it picks the nearest spot out of harm's way instead. Beams are kept clear of from their
// warning on, force fields across their whole disc. When the view is turned (the ship then fires
// along the view's heading, not up the screen) or a wave keeps the ship in a safe zone, it goes for
// the nearest creature it can shoot from where it may be: behind it along the heading, as far back
// as its room allows and its gun reaches, but not next to another creature's body. In a view that
// swings from one turned heading to another it shoots from near the middle instead, where the lines
// it will fire along next pass, and fires only while a creature it must kill is in its line. In a
// turned view it leaves a safe zone for a creature it cannot shoot from there when a spot well away
// from every other body lets it.
// newPilot() is a pilot with a fresh memory: the keys for the local player's record each frame.
PlayerInfo::KeyFeed newPilot();

} // namespace Autopilot
