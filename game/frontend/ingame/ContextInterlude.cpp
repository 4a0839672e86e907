// The interlude overlay.
#include "game/frontend/ingame/ContextInterlude.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/audio/SoundStream.h"
#include "engine/media/audio/ZeqAudio.h"
#include "engine/net/NetRole.h"
#include "game/frontend/gui/TransitionRings.h"
#include "game/frontend/ingame/CutscenePlaceholderContext.h"
#include "game/frontend/ingame/StarMapContext.h"
#include "game/session/MyRootObject.h"
#include "game/shell/ContextManager.h"
#include "game/shell/Global.h"
#include "game/shell/ResourceLookup.h"

namespace interludecalls
{

// Carries a scene number to the peers, builds the matching scene on clients and runs it to its
// end. The number goes out by RPC and also travels in the replicated state, and netPostReplicate
// builds the scene from it into sceneHolder. The tick then activates, ticks or deletes that scene,
// and an empty holder makes the interlude ask to close. activeScene remembers which scene has been
// activated already.
class RPCContextInterludeSetScene : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCContextInterludeSetScene(ZeqBase* t = nullptr, int32_t n = 0) : RPC(true, true, false, t), scene(n) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<ContextInterlude>(packet);
        packet.doVarInt(scene);
    }
    // Calls the local setter, as setScene would issue the call again.
    void execute() override { static_cast<ContextInterlude*>(target)->local_setScene(scene); }
    int32_t scene;
};

} // namespace interludecalls

using interludecalls::RPCContextInterludeSetScene;

ZEQ_REGISTER_CLASS_ID(ContextInterlude, ContextGameMenu, 0x02613118);
ZEQ_REGISTER_CLASS_ID(RPCContextInterludeSetScene, RPC, 0xe78c9a80);

namespace
{

TransitionRings* rings()
{
    return global && global->contextManager ? global->contextManager->transitionRings : nullptr;
}

// A pointer went down or a player's fire key was pressed this frame.
bool skipAsked()
{
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    if (!input) return false;
    if (input->isAnyPointerDown()) return true;
    if (!global) return false;
    for (int player = 0; player < 2; ++player) {
        // The code is range-checked before use: zero, negative or too large never matches.
        const int key = global->configuration.keys[KEYACTION_FIRE][player];
        if (key > 0 && key < ZeqInput::CODE_COUNT && input->wasKeyPressed(key)) return true;
    }
    return false;
}

} // namespace

ContextInterlude::ContextInterlude() = default;

ZeqBase* ContextInterlude::create(int32_t scene)
{
    NetRole* role = THEROLE;
    if (!role) return nullptr;
    auto* interlude = new ContextInterlude;
    // Comes before setScene, whose call names this object as its target.
    role->registerObject(interlude, 0);
    interlude->setScene(scene);
    return interlude;
}

ContextInterlude::~ContextInterlude()
{
    // The scene hangs on a member, not among the interlude's own children, so it is deleted here.
    sceneHolder.deleteChildren();
}

void ContextInterlude::setScene(int32_t n)
{
    RPCContextInterludeSetScene(this, n).call();
}

void ContextInterlude::netSerializeState(Packet& packet)
{
    ContextGameMenu::netSerializeState(packet);
    packet.doVarInt(scene);
}

void ContextInterlude::netPostReplicate()
{
    NetRole* role = THEROLE;
    if (!role || !role->isClient()) return;
    Context* built = nullptr;
    // Scene 5 becomes the trip to planet 4. The initial 0 would give planet -1, which the star map
    // treats as planet 1.
    if (scene == OPENING_SCENE || scene == ENDING_SCENE)
        built = new CutscenePlaceholderContext;
    else
        built = new StarMapContext(dynamic_cast<SoundStream*>(findOptionalResource(u"musicTheme")), scene - 1);
    sceneHolder.addChild(built);
    // Both are set so that the screen is covered at once; the scene's activation lowers the target
    // again.
    if (TransitionRings* r = rings()) r->coverage = r->targetCoverage = 1.0f;
}

Context* ContextInterlude::currentScene() const
{
    return static_cast<Context*>(sceneHolder.getFirstChild());
}

void ContextInterlude::tickContents(double time, double dt)
{
    ContextGameMenu::tickContents(time, dt);
    if (Context* s = currentScene()) {
        MyRootObject* root = MyRootObject::current();
        const bool bChatOpen = root && root->chatEntry;
        // A skip only marks the scene done, so it ends by the same path as one that ran out.
        if (!bChatOpen && skipAsked()) s->bDone = true;
        if (s->bDone) {
            s->onDeactivate(true);
            // Cleared before the delete so that it does not point at a freed scene.
            if (activeScene == s) activeScene = nullptr;
            delete s;
        }
    }
    // Looked up afresh, as the scene may just have been deleted.
    Context* s = currentScene();
    if (!s) {
        // Asked again on every tick: a request made in the first moments is dropped.
        bDone = true;
        return;
    }
    if (s != activeScene) {
        s->onActivate(true);
        if (TransitionRings* r = rings()) r->targetCoverage = 0.0f;
    }
    // A scene that finishes in here is deleted on the next tick, not this one.
    s->tick(time, dt);
    activeScene = s;
}

void ContextInterlude::renderContents()
{
    ContextMenu::renderContents();
    if (Context* s = currentScene()) s->render();
}

void ContextInterlude::onDeactivate(bool bClosing)
{
    ContextMenu::onDeactivate(bClosing);
    // A scene can still be running here, when another peer's ended first.
    if (Context* s = currentScene()) s->onDeactivate(true);
    ZeqAudio* audio = zeq ? zeq->pZeqAudio : nullptr;
    if (audio && audio->pCurrentMusic) {
        audio->pCurrentMusic->setVolume(0.0f, 1.0);
        audio->pCurrentMusic = nullptr;
    }
}
