// The in-game overlay between planets. The game controller creates it on the server with a scene
// number and shows it as the root object's overlay on every peer; each client builds and plays its
// own scene (scenes 1 and 13 the cutscene placeholder, any other the star map of the trip to planet
// scene - 1). A pointer press or a fire key skips the scene; the first peer whose scene ends closes
// the interlude for everybody.
#pragma once

#include "game/frontend/gui/ContextMenu.h"

class ContextInterlude : public ContextGameMenu
{
    ZEQ_DECLARE_CLASS();

public:
    // The scenes that show the cutscene placeholder: the opening and the ending.
    static constexpr int32_t OPENING_SCENE = 1;
    static constexpr int32_t ENDING_SCENE = 13;

    ContextInterlude();
    ~ContextInterlude() override;

    void netSerializeState(Packet& packet) override;
    // Where the role is a client: builds the scene and covers the screen with the ring wipe.
    void netPostReplicate() override;
    void onDeactivate(bool bClosing) override;
    void tickContents(double time, double dt) override;
    void renderContents() override;

    // A new interlude registered with the current role and given its scene (the server's side).
    static ZeqBase* create(int32_t scene);
    // Runs on the server and on every client.
    void setScene(int32_t n);
    virtual void local_setScene(int32_t n) { scene = n; }

    // The scene being played on this peer, or null.
    Context* currentScene() const;

    int32_t scene = 0;
    Context* activeScene = nullptr;
    ZeqBase sceneHolder;
};
