// The placed scenery of the level's layers (decorations, vases, rotating quads, cave plants):
// a spawning editor object that draws itself on its layer and spawns nothing of its own.
#pragma once

#include "game/level/model/A99Object.h"

class Scenery : public A99Object
{
    ZEQ_DECLARE_CLASS();

public:
    // The editing view files the class in the level's front layer.
    void setHomeList(EditorLevel* level) override;
    Scenery() = default;
    ~Scenery() override;

    // A skin made here derives from the record and is no part of it: written, the record holds
    // the skin it was read with (none), so that a level written back after loading, or an object
    // copied through a packet, comes out as it went in.
    void netSerialize(Packet& packet) override;

protected:
    // Makes `skin` the object's skin, deleting the one made here before. A skin the record named
    // (a shared resource) is only replaced, never deleted.
    void adoptMadeSkin(Skin* skin);

    Skin* madeSkin = nullptr;
};
