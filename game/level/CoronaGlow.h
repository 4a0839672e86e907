// The glow that marks an enemy carrying a key: it fades in over the enemy, stays 15 s, fades out
// for 1 s and is removed. The enemy moves it onto itself every frame.
#pragma once

#include "engine/media/animation/InterpolatedValue.h"
#include "game/level/GameObject.h"

class CoronaGlow : public GameObject
{
    ZEQ_DECLARE_CLASS();

public:
    enum GlowState : int32_t { STATE_APPEAR = 1, STATE_FADE = 2, STATE_GONE = 3 };
    static constexpr double SHOW_TIME = 15.0;
    static constexpr double FADE_TIME = 1.0;

    CoronaGlow();
    ~CoronaGlow() override;

    void tick(double time, double dt) override;
    void render() override;
    void netSerializeState(Packet& packet) override;
    void local_onStateChange() override;
    virtual void local_setSize(float size);

    // A wobbling glow of the named frame at `phaseRate`; a plain sprite where the content lacks
    // the frame. The caller owns it.
    static Renderable* makeGlowSprite(const char16_t* frameName, double phaseRate);

    // Sender (every peer).
    void setSize(float size);
    // Sender of the state-change call that no code of the game makes; kept for its wire form.
    void netOnStateChange();

    float sizeFactor = 0.0f;
    InterpolatedValue intensity{1.0f / 2.0f, 3, false};
    // The glowing sprite, drawn at the glow's position.
    Renderable* sprite;
};
