// What the level-playing wave makes happen by an editor UID, as the tests call it from the server:
// on every peer, a trigger point of the loaded level fires, and any other placement spawns what it
// places into its own list. Registered only in the test programs that use it.
#pragma once

#include "engine/core/object/ClassRecord.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"

#include <cstdint>

class RPCTestLevelFire : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCTestLevelFire(ZeqBase* gc = nullptr, int32_t id = 0) : RPC(true, true, false, gc), uid(id) {}
    void serialize(Packet& packet) override
    {
        RPC::serialize(packet);
        packet.doVarInt(uid);
    }
    void execute() override;
    int32_t uid;
};
