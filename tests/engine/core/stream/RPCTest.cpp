// Remote calls: where a call runs and whether it travels, by role and executing flags; the seven
// calls of ZeqBase with their fixed ids, their bytes and their bodies.
#include "engine/core/stream/RPC.h"
#include "engine/core/stream/RPCZeqBase.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/object/ZeqBase.h"
#include "engine/core/properties/PropertyDouble.h"
#include "engine/core/properties/PropertyInt.h"
#include "engine/core/properties/PropertyRPC.h"
#include "engine/core/stream/Packet.h"

#include "support/TestRoles.h"
#include "support/TestSupport.h"

#include <map>
#include <memory>
#include <vector>

namespace
{

// A role that keeps the calls it is asked to send and finds objects in a small map.
struct ScriptedRole : testsupport::MapRole {
    using MapRole::MapRole;
    ZeqBase* findObject(int32_t id) override
    {
        ZeqBase* o = lookupObject(id);
        if (!o) ZEQ_ERROR(u"Could not find object ID %d", id);
        return o;
    }
    void sendRPC(RPC& call) override { sent.push_back(call.getClass()); }
    std::vector<ClassRecord*> sent;
};

// A call whose flags each row chooses; its body counts.
struct FlaggedCall : RPC {
    FlaggedCall(bool onServer, bool onClient, bool fromClient) : RPC(onServer, onClient, fromClient, nullptr) {}
    void execute() override
    {
        ++runs;
        NetRoleBase* role = NetRoleBase::current();
        flagsInBody = {role->bExecutesOnServer, role->bExecutesOnClient};
    }
    int runs = 0;
    std::pair<bool, bool> flagsInBody;
};

TEST(RPCTest, WhereACallRunsAndWhetherItTravels)
{
    struct Row {
        bool bServerRole;
        bool bInsideBody; // both executing flags set, as inside a body every peer runs
        bool bRunsOnServer, bRunsOnClient, bCallableFromClient;
        bool bSent;
        bool bRunsHere;
        bool bFatal = false;
    };
    const Row rows[] = {
        {true, false, true, true, false, true, true},    // server, runs everywhere
        {true, true, true, true, false, false, true},    // ... made inside a body that runs on clients
        {true, false, false, true, false, true, false},  // server, clients only
        {true, false, true, false, true, false, true},   // server, server only, callable
        {false, true, true, true, false, false, true},   // client, runs everywhere, inside a received body
        {false, true, true, false, false, false, false}, // client, server only, inside a local_ body
        {false, false, false, true, false, false, true}, // client, clients only
        {false, false, true, false, true, true, false},  // client, server only, callable
        {false, false, true, true, true, true, true},    // client, runs everywhere, callable
        // A client making a call that runs on the server, which no client may make, outside any
        // body: fatal, whether or not it would also run on clients.
        {false, false, true, true, false, false, false, true},  // client, runs everywhere
        {false, false, true, false, false, false, false, true}, // client, server only
    };
    for (const Row& row : rows) {
        ScriptedRole role(row.bServerRole);
        role.bExecutesOnServer = role.bExecutesOnClient = row.bInsideBody;
        FlaggedCall call(row.bRunsOnServer, row.bRunsOnClient, row.bCallableFromClient);
        if (row.bFatal) {
            EXPECT_FATAL(call.call(), "Can't call 'NULL::RPC' client-side.");
        } else {
            call.call();
        }
        EXPECT_EQ(role.sent.size(), row.bSent ? 1u : 0u) << &row - rows;
        EXPECT_EQ(call.runs, row.bRunsHere ? 1 : 0) << &row - rows;
        if (call.runs) {
            EXPECT_EQ(call.flagsInBody, std::make_pair(row.bRunsOnServer, row.bRunsOnClient));
        }
        // Restored after the body.
        EXPECT_EQ(role.bExecutesOnServer, row.bInsideBody);
        EXPECT_EQ(role.bExecutesOnClient, row.bInsideBody);
    }
}

TEST(RPCTest, ClientCannotCallServerSideOutsideABody)
{
    ScriptedRole client(false);
    ZeqBase target;
    EXPECT_FATAL(target.netGotoState(1, 0.0), "Can't call 'ZeqBase::_7b13321b' client-side.");
    EXPECT_FATAL(target.netDeleteChildren(), "Can't call 'ZeqBase::_ae3f6255' client-side.");
    EXPECT_EQ(target.state, 0);
    EXPECT_TRUE(client.sent.empty());
    // Inside a body that the server also runs the same stub is simply made here.
    client.bExecutesOnServer = client.bExecutesOnClient = true;
    target.netGotoState(4, 0.0);
    EXPECT_EQ(target.state, 4);
    EXPECT_TRUE(client.sent.empty());
}

TEST(RPCTest, WithoutARoleAStubRunsItsBody)
{
    ASSERT_EQ(NetRoleBase::current(), nullptr);
    ZeqBase parent;
    ZeqBase* child = new ZeqBase;
    parent.netAddChild(child);
    EXPECT_EQ(child->parent, &parent);
    parent.netSetState(3);
    EXPECT_EQ(parent.state, 3);
    parent.netRemoveChild(child);
    EXPECT_EQ(parent.firstChild, nullptr);
    delete child;
}

TEST(RPCTest, ZeqBaseCallsAreRegisteredUnderTheirFixedIds)
{
    struct Row {
        ClassRecord* record;
        uint32_t id;
        const char16_t* name;
    };
    const Row rows[] = {
        {RPCZeqBaseDeleteChildren::staticClass(), 0xae3f6255u, u"_ae3f6255"},
        {RPCZeqBaseAddChild::staticClass(), 0x02468b57u, u"_02468b57"},
        {RPCZeqBaseRemoveChild::staticClass(), 0x98af025cu, u"_98af025c"},
        {RPCZeqBasePostReplicate::staticClass(), 0x67719ab0u, u"_67719ab0"},
        {RPCZeqBasePostReplicateTree::staticClass(), 0x9a4605a1u, u"_9a4605a1"},
        {RPCZeqBaseSetState::staticClass(), 0x21ae2a05u, u"_21ae2a05"},
        {RPCZeqBaseGotoState::staticClass(), 0x7b13321bu, u"_7b13321b"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.record->classId, row.id);
        EXPECT_EQ(row.record->name, row.name);
        EXPECT_EQ(row.record->parent, RPC::staticClass());
        std::unique_ptr<RPC> made(row.record->create<RPC>());
        EXPECT_EQ(made->getClass(), row.record);
        EXPECT_TRUE(made->bRunsOnServer && made->bRunsOnClient && !made->bCallableFromClient);
        EXPECT_EQ(made->target, nullptr);
    }
    EXPECT_EQ(RPC::staticClass()->classId, 0x00016765u);
    EXPECT_EQ(RPC::staticClass()->parent, nullptr);
}

std::vector<uint8_t> rpcBytes(const Packet& p)
{
    return std::vector<uint8_t>(p.data(), p.data() + p.getLength());
}

TEST(RPCTest, CallsWriteTheTargetThenTheirArguments)
{
    ScriptedRole server(true);
    ZeqBase target, child;
    server.registerObject(&target, 5);
    server.registerObject(&child, 300);

    RPCZeqBaseAddChild add(&target, &child);
    RPCZeqBaseSetState set(&target, -100);
    RPCZeqBaseGotoState go(&target, 63, 0.5);
    RPCZeqBasePostReplicate post(&target);
    struct Row {
        RPC* call;
        std::vector<uint8_t> bytes;
    };
    const Row rows[] = {
        {&add, {0x05, 0xAC, 0x02}},      // target 5, child 300
        {&set, {0x05, 0xE4, 0x01}},      // target 5, state -100
        {&go, {0x05, 0x3F, 0x00, 0x38}}, // target 5, state 63, delay 0.5 as 0x3800
        {&post, {0x05}},                 // the target alone
    };
    for (const Row& row : rows) {
        Packet p(PACKET_NETWORK, 64);
        row.call->serialize(p);
        EXPECT_EQ(rpcBytes(p), row.bytes) << N(row.call->getClass()->name);

        // Read back into a call made by the class's factory.
        p.rewindToRead();
        std::unique_ptr<RPC> read(row.call->getClass()->create<RPC>());
        read->serialize(p);
        EXPECT_EQ(read->target, &target);
        EXPECT_EQ(p.remaining(), 0);
    }
    server.unregisterObject(&target);
    server.unregisterObject(&child);
}

TEST(RPCTest, GotoStateSenderKeepsTheDelayNarrowedTo32Bits)
{
    RPCZeqBaseGotoState go(nullptr, 2, 0.1);
    Packet p(0, 16);
    go.serialize(p);
    EXPECT_EQ(go.delay, static_cast<double>(0.1f));
    p.rewindToRead();
    RPCZeqBaseGotoState read;
    read.serialize(p);
    EXPECT_EQ(read.state, 2);
    EXPECT_EQ(read.delay, 0.0999755859375); // 0x2E66
}

TEST(RPCTest, BodiesActOnTheTargetAndRefuseToCorruptTheTree)
{
    ScriptedRole server(true);
    server.bExecutesOnServer = server.bExecutesOnClient = true; // as inside a received body
    ZeqBase root;
    ZeqBase* a = root.addChild(new ZeqBase);
    ZeqBase* b = root.addChild(new ZeqBase);

    RPCZeqBaseAddChild(a, b).execute(); // moves b under a: it leaves root's list first
    EXPECT_EQ(b->parent, a);
    EXPECT_EQ(root.countChildren(), 1);
    RPCZeqBaseAddChild(b, a).execute(); // a into its own subtree: refused
    EXPECT_EQ(a->parent, &root);
    RPCZeqBaseAddChild(a, a).execute();
    RPCZeqBaseAddChild(a, nullptr).execute();
    RPCZeqBaseAddChild(nullptr, a).execute();
    RPCZeqBaseRemoveChild(&root, b).execute(); // not root's child: nothing happens
    EXPECT_EQ(b->parent, a);
    RPCZeqBaseRemoveChild(a, b).execute();
    EXPECT_EQ(b->parent, nullptr);
    delete b;

    RPCZeqBaseGotoState(&root, 2, 0.0).execute();
    EXPECT_EQ(root.state, 2);
    RPCZeqBaseSetState(&root, 9).execute();
    EXPECT_EQ(root.state, 9);
    EXPECT_EQ(root.stateGoto, 2);
    RPCZeqBaseDeleteChildren(&root).execute();
    EXPECT_EQ(root.firstChild, nullptr);
    RPCZeqBaseDeleteChildren(nullptr).execute();
}

TEST(RPCTest, CallsDescribeTheirArgumentsAsUnnamedProperties)
{
    ZeqBase target;
    PropertyRPC<RPCZeqBaseGotoState> go(u"go", 0, &target);
    ASSERT_EQ(go.countChildren(), 2);
    auto* state = static_cast<Property*>(go.firstChild);
    auto* delay = static_cast<Property*>(go.lastChild);
    EXPECT_EQ(state->getClass(), PropertyInt::staticClass());
    EXPECT_EQ(delay->getClass(), PropertyDouble::staticClass());
    EXPECT_EQ(delay->flags, PROP_HALF);
    EXPECT_EQ(state->name, u"");
    state->setValueString(u"7");
    delay->setValueString(u"0.5");
    auto* call = static_cast<RPCZeqBaseGotoState*>(go.getRPC());
    EXPECT_EQ(call->state, 7);
    EXPECT_EQ(call->delay, 0.5);
    EXPECT_EQ(call->target, &target);

    PropertyRPC<RPCZeqBaseAddChild> add(u"add", 0, &target);
    ASSERT_EQ(add.countChildren(), 1);
    EXPECT_EQ(static_cast<Property*>(add.firstChild)->getClass(), PropertyPointer::staticClass());
    EXPECT_EQ(static_cast<PropertyPointer*>(add.firstChild)->pointeeClass, ZeqBase::staticClass());
    PropertyRPC<RPCZeqBaseSetState> set(u"set", 0, &target);
    EXPECT_EQ(set.countChildren(), 1);
    PropertyRPC<RPCZeqBasePostReplicate> post(u"post", 0, &target);
    EXPECT_EQ(post.countChildren(), 0);
}

} // namespace
