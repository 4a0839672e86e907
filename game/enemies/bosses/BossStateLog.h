// The line a boss's state script leaves in the log, so that a headless run shows when each boss
// went into each of its states: "Boss <Class>: state <n> at <t> s", t in game seconds since the
// boss was constructed. Only the server role writes it, and only for states other than 0.
#pragma once

#include <cstdint>

class ZeqBase;

namespace bosslog
{

// Logs the state `boss` has just entered, `age` seconds after its construction.
void stateEntered(const ZeqBase& boss, int32_t state, double age);

} // namespace bosslog
