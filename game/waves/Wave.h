// The base of every wave script: one of the ten fights of a planet. It holds what the game
// controller reads when a wave begins and ends (message lines, camera heading and zoom, starfield
// speed, music, boss and clean-sweep flags, repeat index), replicates it, and carries the
// controller's start, build and end to every peer. The base itself is never played: building its
// formation is a fatal error, every wave class builds its own.
//
// Wave classes live one to a source file in a family folder (game/waves/<family>/), registered
// under the class id quoted for them with `Wave` as parent, each followed by the never-sent call
// classes of the operations it overrides (KZ5_DECLARE_WAVE_CALL; Start first). WaveBuild.h holds
// the building blocks their formations are made of.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/text/V3.h"

#include <cstdint>
#include <functional>

class GameController;

class Wave : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr float MESSAGE_SECONDS = 3.0f;
    static constexpr int32_t MUSIC_BOSS_FIGHT = 5;

    Wave();
    ~Wave() override;

    // Both enemy counts of the current frame are 0. Wave classes with a state script also ask
    // for their final state.
    virtual bool isFinished();
    virtual void local_setVariant(int32_t newRepeatIndex);
    // Runs on every peer after the state part changed state; wave state scripts fill it in.
    virtual void local_onStateChange() {}
    // Starfield speed and the message lines; a wave class sets its boss flag and music before
    // running this, its camera heading and zoom after.
    virtual void local_start();
    // Builds the formation on every peer, in the same order everywhere.
    virtual void local_createWave();
    // The body of the create-wave calls: the formation, then its line in the log.
    void local_createFormation();
    // Whether the create-wave call logs the formation; a wave whose state script builds its
    // formations later logs each one as it builds it.
    virtual bool logsFormationAtBuild() const { return true; }
    // Logs the formation as this peer holds it: "Wave N (Class): K objects: <count> <Class>, ...".
    // A wave whose state script builds more logs again after each build.
    void logFormation();
    // Whether a boss is fought in this wave: the boss waves; a level wave tells it from its section.
    virtual bool isBossFight() const { return bBossWave; }
    // The bare base stands in for a wave whose class the program lacks when the autoplay test
    // switch skips it: it is ended as soon as it starts.
    bool isStandIn() const { return getClass() == staticClass(); }
    // Removes the formations and what stands behind them; pickups, shots and ships stay.
    virtual void local_end();
    // Clients only: a strip over a zone of the play area, at the position cut to whole units.
    virtual void local_showWarning(const V3& position, float size, bool bSafe);

    void onStateChange() override;
    // The new wave becomes its controller's current wave on every peer.
    void netPostReplicate() override;
    void netSerializeState(Packet& packet) override;

    void setVariant(int32_t newRepeatIndex);
    void start();
    void createWave();
    void end();
    void showWarning(const V3& position, float size, bool bSafe);

    // The controller of the world this wave belongs to (none before it is known).
    GameController* controller() const;

    // What makes the warning strips (safe: a safe zone, else a danger zone) at a position and
    // size; the strip is added to layer 4 as a plain child. It makes the stock strips unless
    // replaced; unset, no strip is shown.
    using WarningStripFactory = std::function<ZeqBase*(const V3& position, float size, bool bSafe)>;
    static WarningStripFactory warningStripFactory;

    int32_t nameTextId = 0;
    int32_t extraTextId = 0;
    bool bCleanSweep = false;
    bool bCleanSweepExcluded = false;
    bool bBossWave = false;
    float zoom = 1.0f;
    float starfieldSpeed = 0.0f;
    float heading;
    int32_t music = 0;
    int32_t repeatIndex = 0;
    // Server only, never replicated: the enemies of this wave drop their pickups more freely.
    bool bGenerousDrops = false;
    // Game time the autopilot needs to wear this wave's boss down when that is longer than the
    // common limit of a boss fight under autoplay (0: the common limit will do).
    double autoplayFightTime = 0.0;

    // Set by the controller that plays the wave; cleared when that controller dies first.
    ObjectRef controllerLink{this};
};

// A call of the wave base without arguments: its body, run on every peer, is one operation of the
// target wave (the class's own override). No client may send it.
template <void (Wave::*Body)()> class WaveCall : public RPC
{
public:
    explicit WaveCall(ZeqBase* wave = nullptr) : RPC(true, true, false, wave) {}
    void serialize(Packet& packet) override { serializeTarget<Wave>(packet); }
    void execute() override { (static_cast<Wave*>(target)->*Body)(); }
};

// A wave class's own call class for one of its overrides, as in
//     KZ5_DECLARE_WAVE_CALL(RPCWaveFirstCreateWave, &Wave::local_createFormation);
// registered right after the class (ZEQ_REGISTER_CLASS_ID with its quoted id) so that the class's
// registry entries are complete. Nothing sends it: the controller sends the base's calls, which
// are declared the same way.
#define KZ5_DECLARE_WAVE_CALL(Name, Body)                                                                              \
    class Name : public WaveCall<Body>                                                                                 \
    {                                                                                                                  \
        ZEQ_DECLARE_CLASS();                                                                                           \
                                                                                                                       \
    public:                                                                                                            \
        using WaveCall::WaveCall;                                                                                      \
    }
