// What the bosses share: the server's log line for each scripted state a boss enters (so that a
// run of the real program shows how far a fight went), the creation protocol of the objects a
// script makes on every peer (shots into the enemy shot list, commands onto the boss's own
// navigator), and the feather burst of a hit, at most once per tenth of a second of real time.
#pragma once

#include "engine/core/text/V3.h"

#include <cstdint>
#include <string>

class BendQuad;
class Enemy;
class NavCommand;
class ZeqBase;

namespace boss
{

// "Boss <Class>: state <n> at <t> s", the boss's class as the code names it and t the game seconds
// since the boss was constructed, to two decimals.
std::string stateLine(const ZeqBase& boss, int32_t state, double seconds);
// Logs that line for every state but 0, where the current role is not a client (a server, or no
// role at all).
void logState(const ZeqBase& boss, int32_t state, double seconds);

// Registers a new object with the current role (the same id on every peer that runs the same
// body in the same order).
void registerNew(ZeqBase* object);
// The two post-replicate calls, then into the game controller's enemy shot list.
void fileShot(ZeqBase* shot);
// The two post-replicate calls on a registered, set-up command, then onto the boss's navigator.
void queueCommand(Enemy& owner, NavCommand* command);
// Whether the boss's navigator has nothing left to do (no active and no queued command).
bool navigatorIdle(const Enemy& owner);

// A bending strip with the texture and rectangle of the sheet frame `frameName` (plain white
// without it), `segments` segments, its origin at the keypad anchor moved by the frame's own
// origin adjustment, so that the sheet decides where the limb hangs on the body.
BendQuad* bendQuadFrom(const char16_t* frameName, int32_t segments, int anchor);

// Client side: when more than 0.1 s of physical time has passed since `lastTime`, 0 to 2
// feathers of kind 3 (0 or 1 at detail level 0) at `at`, speed 50 to 200, flying off
// `baseAngle` + pi u (u a fraction of the game generator); `lastTime` becomes now.
void featherBurst(double& lastTime, const V3& at, float baseAngle);

} // namespace boss
