// The pulsing ring in the owner's colour around a ship that has just entered: while it lasts the
// ship cannot be hurt. In its last π/8 s it bursts outward and fades, then the server removes it.
#pragma once

#include "game/level/GameObject.h"

class MeshSkin;

class PlayerRing : public OwnedObject
{
    ZEQ_DECLARE_CLASS();

public:
    PlayerRing();
    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    void netPostReplicate() override;
    virtual void local_setup(PlayerInfo* owner, double duration);

    void setup(PlayerInfo* owner, double duration);

    // The outer and inner radius and the alpha the ring shows with `left` seconds to go.
    struct Look {
        float outer;
        float inner;
        int32_t alpha; // -1: unchanged
    };
    static Look lookAt(double left);

    double timeLeft = 0.0;
    MeshSkin* mesh = nullptr; // the skin, owned
    float lastOuter = 0.0f;
    float lastInner = 0.0f;
};
