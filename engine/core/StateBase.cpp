// The state machine of every object and the server and client scope guards.
#include "engine/core/StateBase.h"

// gotoState records a target state and perhaps a countdown, tick runs the countdown, and
// enterState makes the change and calls onStateChange. The scope guards clear a flag on the
// current network role while they live and put the saved value back afterwards.
StateBase::~StateBase() = default;

void StateBase::tick(double time, double dt)
{
    timeInState += dt;
    // Zero or less means nothing is pending, so a change fires once: 0.5 with steps of 0.3 goes to
    // 0.2, then -0.1, and later ticks stop here.
    if (stateLeft <= 0.0) return;
    stateLeft -= dt;
    if (stateLeft <= 0.0) enterState(stateGoto);
}

void StateBase::enterState(int32_t newState)
{
    state = newState;
    timeInState = 0.0;
    onStateChange();
}

void StateBase::gotoState(int32_t newState, double delay)
{
    if (delay == 0.0) {
        // Asking again for the same target does not restart the state.
        if (stateGoto == newState) return;
        stateGoto = newState;
        stateLeft = 0.0;
        enterState(newState);
        return;
    }
    if (ServerScope scope; scope.runs()) {
        if (stateGoto != newState) {
            stateGoto = newState;
            stateLeft = delay;
            // A negative delay enters at once, and tick ignores it.
            if (delay < 0.0) enterState(newState);
        }
    }
    if (ClientScope scope; scope.runs()) {
        stateGoto = newState;
    }
}

// Unlike enterState, calls no onStateChange; a pending countdown keeps running.
void StateBase::setStateNow(int32_t newState)
{
    state = newState;
    timeInState = 0.0;
}

ServerScope::ServerScope()
{
    NetRoleBase* role = NetRoleBase::currentRole;
    bSaved = role ? role->bExecutesOnClient : false;
    bSkip = role && !role->isServer();
    if (role && !bSkip) role->bExecutesOnClient = false;
}

ServerScope::~ServerScope()
{
    if (NetRoleBase* role = NetRoleBase::currentRole) role->bExecutesOnClient = bSaved;
}

ClientScope::ClientScope()
{
    NetRoleBase* role = NetRoleBase::currentRole;
    bSaved = role ? role->bExecutesOnServer : false;
    bSkip = role && role->isServer();
    if (role && !bSkip) role->bExecutesOnServer = false;
}

ClientScope::~ClientScope()
{
    if (NetRoleBase* role = NetRoleBase::currentRole) role->bExecutesOnServer = bSaved;
}

void StateBase::addPropertiesTo(PropertyContainer* container) {}
