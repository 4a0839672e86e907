// The state machine on a server, on a client and without a role, and the scope guards.
#include "engine/core/object/StateBase.h"

#include "support/TestRoles.h"
#include "support/TestSupport.h"

#include <memory>

namespace
{

// A role that only has a side; the state machine needs nothing else of it.
struct SideOnlyRole : testsupport::NullRole {
    explicit SideOnlyRole(bool isServerRole) : NullRole(isServerRole) { setCurrent(this); }
};

struct CountingState : StateBase {
    void onStateChange() override
    {
        ++changes;
        stateAtChange = state;
        timeAtChange = timeInState;
    }
    int changes = 0;
    int32_t stateAtChange = -1;
    double timeAtChange = -1.0;
};

TEST(StateBaseTest, DelayedChangeOnAServerHappensInTheTickThatUsesItUp)
{
    SideOnlyRole server(true);
    CountingState s;
    s.gotoState(5, 0.5);
    EXPECT_EQ(s.stateGoto, 5);
    EXPECT_EQ(s.stateLeft, 0.5);
    s.tick(0.0, 0.2);
    s.tick(0.0, 0.2);
    EXPECT_EQ(s.state, 0);
    EXPECT_EQ(s.changes, 0);
    EXPECT_DOUBLE_EQ(s.timeInState, 0.4);
    s.tick(0.0, 0.2);
    EXPECT_EQ(s.state, 5);
    EXPECT_EQ(s.changes, 1);
    EXPECT_EQ(s.timeAtChange, 0.0); // the tick's 0.2 was added first, then reset
    EXPECT_EQ(s.timeInState, 0.0);
    for (int i = 0; i < 5; ++i)
        s.tick(0.0, 0.2);
    EXPECT_EQ(s.changes, 1);
}

TEST(StateBaseTest, AClientOnlyLearnsTheTarget)
{
    SideOnlyRole client(false);
    CountingState s;
    s.gotoState(5, 0.5);
    EXPECT_EQ(s.stateGoto, 5);
    EXPECT_EQ(s.stateLeft, 0.0);
    for (int i = 0; i < 10; ++i)
        s.tick(0.0, 0.2);
    EXPECT_EQ(s.state, 0);
    EXPECT_EQ(s.changes, 0);
    s.gotoState(6, -1.0); // a negative delay switches only on the server
    EXPECT_EQ(s.state, 0);
    EXPECT_EQ(s.stateGoto, 6);
}

TEST(StateBaseTest, WithoutARoleBothHalvesRun)
{
    ASSERT_EQ(NetRoleBase::current(), nullptr);
    CountingState s;
    s.gotoState(5, 0.5);
    EXPECT_EQ(s.stateGoto, 5);
    EXPECT_EQ(s.stateLeft, 0.5);
    for (int i = 0; i < 3; ++i)
        s.tick(0.0, 0.2);
    EXPECT_EQ(s.state, 5);
    EXPECT_EQ(s.changes, 1);
}

TEST(StateBaseTest, ImmediateChangesAndRepeatedTargets)
{
    SideOnlyRole server(true);
    CountingState s;
    s.gotoState(5, -1.0); // at once on a server; the negative delay stays and is ignored
    EXPECT_EQ(s.state, 5);
    EXPECT_EQ(s.stateLeft, -1.0);
    EXPECT_EQ(s.changes, 1);
    s.tick(0.0, 0.1);
    EXPECT_EQ(s.changes, 1);

    s.gotoState(3, 0.0);
    EXPECT_EQ(s.state, 3);
    EXPECT_EQ(s.stateLeft, 0.0);
    EXPECT_EQ(s.changes, 2);
    // setStateNow moves the state without a change call and without touching the target...
    s.setStateNow(7);
    EXPECT_EQ(s.state, 7);
    EXPECT_EQ(s.stateGoto, 3);
    EXPECT_EQ(s.changes, 2);
    // ...so asking again for the last target does nothing, whatever the state is now.
    s.gotoState(3, 0.0);
    EXPECT_EQ(s.state, 7);
    EXPECT_EQ(s.changes, 2);
}

TEST(StateBaseTest, PendingChangeIsReplacedOnlyByAnotherTarget)
{
    SideOnlyRole server(true);
    CountingState s;
    s.gotoState(5, 1.0);
    s.tick(0.0, 0.5);
    s.gotoState(5, 2.0); // same target: the running delay is kept
    EXPECT_DOUBLE_EQ(s.stateLeft, 0.5);
    s.gotoState(6, 2.0); // another target: target and delay replaced
    EXPECT_EQ(s.stateGoto, 6);
    EXPECT_EQ(s.stateLeft, 2.0);
    s.setStateNow(9); // leaves the pending change pending
    EXPECT_EQ(s.stateLeft, 2.0);
    s.tick(0.0, 2.0);
    EXPECT_EQ(s.state, 6);
    EXPECT_EQ(s.changes, 1);
}

TEST(StateBaseTest, ScopeGuardsRunOnTheirSideAndClearTheOtherFlagMeanwhile)
{
    struct Row {
        bool bRole;
        bool bServer;
        bool bServerBlockRuns;
        bool bClientBlockRuns;
    };
    const Row rows[] = {{false, false, true, true}, {true, true, true, false}, {true, false, false, true}};
    for (const Row& row : rows) {
        std::unique_ptr<SideOnlyRole> role;
        if (row.bRole) {
            role = std::make_unique<SideOnlyRole>(row.bServer);
            role->bExecutesOnServer = true;
            role->bExecutesOnClient = true;
        }
        bool serverRan = false;
        bool clientRan = false;
        if (ServerScope scope; scope.runs()) {
            serverRan = true;
            if (role) {
                EXPECT_FALSE(role->bExecutesOnClient);
                EXPECT_TRUE(role->bExecutesOnServer);
            }
        }
        if (ClientScope scope; scope.runs()) {
            clientRan = true;
            if (role) {
                EXPECT_FALSE(role->bExecutesOnServer);
                EXPECT_TRUE(role->bExecutesOnClient);
            }
        }
        EXPECT_EQ(serverRan, row.bServerBlockRuns);
        EXPECT_EQ(clientRan, row.bClientBlockRuns);
        if (role) {
            EXPECT_TRUE(role->bExecutesOnServer); // restored
            EXPECT_TRUE(role->bExecutesOnClient);
        }
    }
    EXPECT_EQ(NetRoleBase::current(), nullptr);
}

} // namespace
