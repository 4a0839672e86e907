// The state machine every object carries: the current state, the time spent in it, and one pending
// change after a delay. Delays are counted on the server only; clients learn the target and take
// the new state when the server sends it. The scope guards run a block on one kind of role only.
#pragma once

#include "engine/core/object/NetRoleBase.h"

#include <cstdint>

class PropertyContainer;

class StateBase
{
public:
    StateBase() = default;
    virtual ~StateBase();

    // Adds dt to the time in state and, when a pending change falls due, switches the state,
    // resets the time in state and calls onStateChange. The time argument is not used.
    virtual void tick(double time, double dt);
    virtual void onStateChange() {}
    // "state", "timeInState" (half float), "stateLeft" and "stateGoto" (never sent).
    virtual void addPropertiesTo(PropertyContainer* container);

    // A container named "StateBase" filled by StateBase::addPropertiesTo; the caller owns it.
    PropertyContainer* createStateContainer();

    // The body of the goto-state call that every peer runs: delay 0 switches at once everywhere;
    // any other delay is armed on the server (a negative one switches there at once) while a
    // client only records the target.
    void gotoState(int32_t newState, double delay);
    // The body of the set-state call: the state and a fresh time in state, nothing else.
    void setStateNow(int32_t newState);

    int32_t state = 0;
    double timeInState = 0.0;
    double stateLeft = 0.0;
    int32_t stateGoto = 0;

private:
    void enterState(int32_t newState);
};

// Runs a block only where the current role is not a client (a server, or no role), with the role's
// executing-on-client flag cleared so that calls made inside are sent to the clients even from a
// body that every peer runs:
//     if (ServerScope scope; scope.runs()) { ... }
class ServerScope
{
public:
    ServerScope();
    ~ServerScope();
    ServerScope(const ServerScope&) = delete;
    ServerScope& operator=(const ServerScope&) = delete;
    bool runs() const { return !bSkip; }

    bool bSaved;
    bool bSkip;
};

// The mirror image: only where the current role is not a server, with executing-on-server cleared.
class ClientScope
{
public:
    ClientScope();
    ~ClientScope();
    ClientScope(const ClientScope&) = delete;
    ClientScope& operator=(const ClientScope&) = delete;
    bool runs() const { return !bSkip; }

    bool bSaved;
    bool bSkip;
};
