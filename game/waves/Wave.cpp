// The wave base and its remote calls.
#include "game/waves/Wave.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/language/Language.h"
#include "engine/language/LanguageStringId.h"
#include "engine/net/NetRole.h"
#include "game/effects/WarningStrip.h"
#include "game/session/GameController.h"
#include "game/waves/FormationLog.h"

#include <cmath>
#include <numbers>

namespace wavecalls
{

// Splits a wave's operations into a sending and a running half. A public method such as start or
// end sends a call; when that call executes, it runs the matching local_ method on its target
// wave. The bodies reach messages, layers and enemy counts through controller(), which
// netPostReplicate ties to the wave. State changes are sent from inside a server scope.
class RPCWaveBase : public RPC
{
public:
    using RPC::RPC;
    Wave* wave() const { return static_cast<Wave*>(target); }
};

class RPCWaveSetVariant : public RPCWaveBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCWaveSetVariant(ZeqBase* w = nullptr, int32_t index = 0) : RPCWaveBase(true, true, false, w), repeatIndex(index)
    {
    }
    void serialize(Packet& packet) override
    {
        // One method serves both reading and writing, so the target and the fields keep the same
        // order on both sides.
        serializeTarget<Wave>(packet);
        packet.doVarInt(repeatIndex);
    }
    void execute() override { wave()->local_setVariant(repeatIndex); }
    int32_t repeatIndex;
};

// A pointer to a virtual method still dispatches on the target's class, so these base calls run a
// derived wave's override. The create call names local_createFormation, which is not virtual but
// calls the virtual local_createWave itself.
KZ5_DECLARE_WAVE_CALL(RPCWaveOnStateChange, &Wave::local_onStateChange);
KZ5_DECLARE_WAVE_CALL(RPCWaveStart, &Wave::local_start);
KZ5_DECLARE_WAVE_CALL(RPCWaveCreateWave, &Wave::local_createFormation);
KZ5_DECLARE_WAVE_CALL(RPCWaveEnd, &Wave::local_end);

class RPCWaveShowWarning : public RPCWaveBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCWaveShowWarning(ZeqBase* w = nullptr, const V3& p = V3(), float s = 0.0f, bool safe = false)
        : RPCWaveBase(false, true, false, w), position(p), size(s), bSafe(safe)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<Wave>(packet);
        packet.doFloat16(position.x);
        packet.doFloat16(position.y);
        // Only x and y travel, so the reader sets z itself.
        if (packet.isReading()) position.z = 0.0f;
        packet.doFloat16(size);
        packet.doBool(bSafe);
    }
    void execute() override { wave()->local_showWarning(position, size, bSafe); }
    V3 position;
    float size;
    bool bSafe;
};

} // namespace wavecalls

using namespace wavecalls;

ZEQ_REGISTER_CLASS(Wave, ZeqBase);
ZEQ_REGISTER_CLASS_ID(RPCWaveSetVariant, RPC, 0x7900c45b);
ZEQ_REGISTER_CLASS_ID(RPCWaveOnStateChange, RPC, 0x6d52549a);
ZEQ_REGISTER_CLASS_ID(RPCWaveStart, RPC, 0x3d8dabe4);
ZEQ_REGISTER_CLASS_ID(RPCWaveCreateWave, RPC, 0x3daa277d);
ZEQ_REGISTER_CLASS_ID(RPCWaveEnd, RPC, 0xa1a60c7d);
ZEQ_REGISTER_CLASS_ID(RPCWaveShowWarning, RPC, 0x3dac0726);

namespace
{

ZeqBase* makeWarningStrip(const V3& position, float size, bool bSafe)
{
    if (bSafe) return new SafeZoneStrip(position.x, position.y, position.z, size);
    return new DangerZoneStrip(position.x, position.y, position.z, size);
}

} // namespace

Wave::WarningStripFactory Wave::warningStripFactory = makeWarningStrip;

Wave::Wave() : heading(std::numbers::pi_v<float> / 2.0f) {}

// The pointer is cleared only while it still names this wave; a controller that has moved on keeps
// its newer one.
Wave::~Wave()
{
    // A controller that outlives its wave must not keep pointing at it.
    if (GameController* gc = controllerLink.as<GameController>(); gc && gc->currentWave == this)
        gc->currentWave = nullptr;
}

GameController* Wave::controller() const
{
    // A link that is set decides alone: if it yields no controller, the current one is not used
    // instead.
    if (controllerLink.isSet()) return controllerLink.as<GameController>();
    return GameController::current();
}

bool Wave::isFinished()
{
    GameController* gc = controller();
    // Without a controller the wave counts as unfinished.
    return gc && gc->primaryEnemyCount == 0 && gc->secondaryEnemyCount == 0;
}

void Wave::local_setVariant(int32_t newRepeatIndex)
{
    repeatIndex = newRepeatIndex;
}

void Wave::local_start()
{
    GameController* gc = controller();
    if (!gc) return;
    if (bBossWave) {
        starfieldSpeed = 0.0f;
        // Music 0 means the wave chose none; a wave that set 6 beforehand keeps it.
        if (music == 0) music = MUSIC_BOSS_FIGHT;
    } else {
        // The speed grows along the planet: waveInPlanet 0 gives 25, 4 gives 125.
        starfieldSpeed = static_cast<float>((gc->waveInPlanet + 1) * 25);
    }
    const UChar* format = zeq && zeq->pLanguage ? zeq->pLanguage->getString(STR_WAVEX) : nullptr;
    // The wave number counts from 0 and is shown from 1; the English format steps in when there is
    // no language or no string.
    gc->setMessage(1, 0, MESSAGE_SECONDS, formatString(format ? format : u"Wave %d", gc->wave + 1));
    if (nameTextId != 0) gc->setMessage(2, nameTextId, MESSAGE_SECONDS, UString());
    if (extraTextId != 0) gc->setMessage(3, extraTextId, MESSAGE_SECONDS, UString());
}

void Wave::local_createWave()
{
    ZEQ_ERROR(u"Attempt to create abstract wave.");
}

void Wave::local_createFormation()
{
    // The objects must be in their layers before they can be counted for the log.
    local_createWave();
    if (logsFormationAtBuild()) logFormation();
}

void Wave::logFormation()
{
    GameController* gc = controller();
    if (!gc) return;
    // The log takes gc->wave as it stands, so the wave announced on screen as 3 is logged as 2.
    const std::string line = FormationLog::line(
        gc->wave, wideToUtf8(getClass()->getReadableName()),
        FormationLog::count({gc->layer(GameController::ENEMY_LAYER), gc->layer(GameController::ENEMY_BACK_LAYER)}));
    ZEQ_LOG(u"%s", utf8ToWide(line).c_str());
}

void Wave::local_end()
{
    GameController* gc = controller();
    if (!gc) return;
    // Only the children go; the layers themselves stay in the controller.
    if (ZeqBase* enemies = gc->layer(GameController::ENEMY_LAYER)) enemies->netDeleteChildren();
    if (ZeqBase* behind = gc->layer(GameController::ENEMY_BACK_LAYER)) behind->netDeleteChildren();
}

void Wave::local_showWarning(const V3& position, float size, bool bSafe)
{
    // The server draws nothing; a solo game shows the strip once, through its client.
    if (NetRole* role = THEROLE; role && role->isServer()) return;
    GameController* gc = controller();
    ZeqBase* strips = gc ? gc->layer(4) : nullptr;
    if (!strips || !warningStripFactory) return;
    // trunc cuts toward zero: 12.7 becomes 12 and -12.7 becomes -12. z passes through unchanged.
    const V3 at(std::trunc(position.x), std::trunc(position.y), position.z);
    // A factory may return null, and then no strip is added.
    if (ZeqBase* strip = warningStripFactory(at, size, bSafe)) strips->addChild(strip);
}

void Wave::netPostReplicate()
{
    // While the link is unset, controller() yields the current controller; storing it here binds
    // the wave to that one from then on.
    if (GameController* gc = controller()) {
        gc->currentWave = this;
        controllerLink.set(gc);
    }
}

void Wave::onStateChange()
{
    if (ServerScope scope; scope.runs()) {
        // The state is set before the call goes out, as local_onStateChange is to run after the
        // change.
        netSetState(state);
        RPCWaveOnStateChange(this).call();
    }
}

// starfieldSpeed, bCleanSweep and the text ids are not sent here; local_start works out the speed
// wherever it runs.
void Wave::netSerializeState(Packet& packet)
{
    ZeqBase::netSerializeState(packet);
    packet.doBool(bCleanSweepExcluded);
    packet.doBool(bBossWave);
    // zoom and heading go as their four raw bytes, so no precision is lost.
    packet.doBytes(&zoom, 4);
    packet.doBytes(&heading, 4);
    packet.doVarInt(music);
    packet.doVarInt(repeatIndex);
}

void Wave::setVariant(int32_t newRepeatIndex)
{
    // Nothing is stored here; repeatIndex changes when the call executes.
    RPCWaveSetVariant(this, newRepeatIndex).call();
}

void Wave::start()
{
    RPCWaveStart(this).call();
}

void Wave::createWave()
{
    // This call's body is local_createFormation, so it covers the log line as well as the build.
    RPCWaveCreateWave(this).call();
}

void Wave::end()
{
    RPCWaveEnd(this).call();
}

void Wave::showWarning(const V3& position, float size, bool bSafe)
{
    RPCWaveShowWarning(this, position, size, bSafe).call();
}
