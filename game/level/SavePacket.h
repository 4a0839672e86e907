// The object packet that reads a planet's scenery level file: the file form (class ids and a check
// marker after every object), with pointer properties written and read as object references.
#pragma once

#include "engine/core/stream/ObjectPacket.h"

class SavePacket : public ObjectPacket
{
public:
    // A negative size takes the packet default.
    explicit SavePacket(int32_t size = -1);
};
