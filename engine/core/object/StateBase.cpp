// The state machine of every object and the server and client scope guards.
#include "engine/core/object/StateBase.h"

#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyDouble.h"
#include "engine/core/properties/PropertyInt.h"

// Runs a countdown to one pending state change. gotoState sets the target and the delay, tick
// counts the delay down, and both end in enterState, which restarts the clock and calls the hook;
// setStateNow skips the hook and leaves the countdown alone. The two guards clear one executing
// flag of the current role for a block and restore it afterwards.
StateBase::~StateBase() = default;

void StateBase::tick(double time, double dt)
{
    timeInState += dt;
    if (stateLeft <= 0.0) return;
    stateLeft -= dt;
    // With stateLeft at 0.5 and ticks of 0.2 the change comes in the third tick; stateLeft is then
    // below zero, so it happens once.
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
        if (stateGoto == newState) return;
        // Stored before enterState, so that a change requested from onStateChange is not
        // overwritten.
        stateGoto = newState;
        stateLeft = 0.0;
        enterState(newState);
        return;
    }
    if (ServerScope scope; scope.runs()) {
        if (stateGoto != newState) {
            stateGoto = newState;
            stateLeft = delay;
            if (delay < 0.0) enterState(newState);
        }
    }
    // Without a role both blocks run, so this one has to come second: storing the target first
    // would make the server block see no change and never arm the delay.
    if (ClientScope scope; scope.runs()) {
        stateGoto = newState;
    }
}

void StateBase::setStateNow(int32_t newState)
{
    state = newState;
    timeInState = 0.0;
}

ServerScope::ServerScope()
{
    NetRoleBase* role = NetRoleBase::current();
    bSaved = role ? role->bExecutesOnClient : false;
    bSkip = role && !role->isServer();
    if (role && !bSkip) role->bExecutesOnClient = false;
}

ServerScope::~ServerScope()
{
    if (NetRoleBase* role = NetRoleBase::current()) role->bExecutesOnClient = bSaved;
}

ClientScope::ClientScope()
{
    NetRoleBase* role = NetRoleBase::current();
    bSaved = role ? role->bExecutesOnServer : false;
    bSkip = role && role->isServer();
    if (role && !bSkip) role->bExecutesOnServer = false;
}

ClientScope::~ClientScope()
{
    if (NetRoleBase* role = NetRoleBase::current()) role->bExecutesOnServer = bSaved;
}

void StateBase::addPropertiesTo(PropertyContainer* container)
{
    container->addChild(new PropertyInt(u"state", 0, state));
    container->addChild(new PropertyDouble(u"timeInState", PROP_HALF, timeInState));
    container->addChild(new PropertyDouble(u"stateLeft", PROP_NO_NETWORK, stateLeft));
    container->addChild(new PropertyInt(u"stateGoto", PROP_NO_NETWORK, stateGoto));
}

// ZeqBase::addPropertiesTo calls this method, so a virtual call here would recurse without end.
PropertyContainer* StateBase::createStateContainer()
{
    auto* container = new PropertyContainer(u"StateBase", 0);
    // This class's own declarations: an object's override declares the object, not its state.
    StateBase::addPropertiesTo(container);
    return container;
}
