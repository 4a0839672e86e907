// The state line of the bosses: the server role logs each state a boss enters (not the transient
// state 0 of a repeated step) with the boss's age, so that a headless run shows how far a fight
// went and when.
#pragma once

#include <cstdint>
#include <string>

class ZeqBase;

// "Boss <Class>: state <n> at <t> s", with t in game seconds to two decimals.
std::string bossStateLine(const ZeqBase& boss, int32_t state, double secondsSinceConstruction);
// Logs the line where the current role is not a client (a server, or no role) and the state is not 0.
void logBossState(const ZeqBase& boss, int32_t state, double secondsSinceConstruction);
