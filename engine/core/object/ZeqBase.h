// The root class of every engine and game object: a node of the object tree that ticks, renders and
// deletes its children, a state machine, a network identity given by the current role, a reflective
// description of its fields, and the tree and state changes that every peer makes at once.
#pragma once

#include "engine/core/object/BasicLink.h"
#include "engine/core/object/ObjectEvent.h"
#include "engine/core/object/ObjectRef.h"
#include "engine/core/object/StateBase.h"

class Packet;
class PropertyContainer;

// An object's entry in the engine's list of all objects. Destroying it unlinks it, nothing more.
class AllObjectsNode : public BasicLink
{
public:
    explicit AllObjectsNode(ZeqBase* owner) : object(owner) {}
    ZeqBase* object;
};

class ZeqBase : public BasicLink, public StateBase
{
    ZEQ_DECLARE_CLASS();

public:
    // Joins the engine's list of all objects (when there is an engine).
    ZeqBase();
    // Registered objects must go through netDelete while a role is current; children are destroyed
    // last first through their own netDelete, then references to this object are cleared.
    ~ZeqBase() override;

    // A registered object while a role is current is destroyed on every peer through the role;
    // anything else is deleted at once. The only sanctioned way to destroy a registered object.
    void netDelete() override;
    // The state part's tick, then every live, enabled child's; dead children are deleted on the way.
    void tick(double time, double dt) override;
    virtual void render();
    // The deepest object under the pointer, last child first; `skip` hits are passed over.
    virtual ZeqBase* pickObject(int& skip);
    virtual bool isMouseInside() { return false; }
    virtual bool previewEvent(ObjectEvent* event);
    virtual bool bubbleEvent(ObjectEvent* event);
    virtual bool onPreviewEvent(ObjectEvent* event);
    virtual bool onEvent(ObjectEvent* event);
    virtual bool onBubbledEvent(ObjectEvent* event);
    virtual void onZEQmodeChange(int oldMode, int newMode) {}
    virtual void onInputModeChange() {}
    virtual void purgeUnused() {}
    virtual void onPresentationChange() {}
    // Properties, the file-form check marker, then the child list; one operation for both ways.
    virtual void netSerialize(Packet& packet);
    // What a role copies into an existing object: the registered children, then a subclass's own
    // replicated fields after calling this first.
    virtual void netSerializeState(Packet& packet);
    virtual void netPostReplicate() {}
    virtual void netPostReplicateTree() {}
    // netDelete of the last child until none is left.
    virtual void deleteChildren();
    virtual ZeqBase* addChild(ZeqBase* child);
    virtual void removeChild(ZeqBase* child);

    void addPropertiesTo(PropertyContainer* container) override;

    bool isValidUID() const { return objectUID > 0; }
    // This object or its nearest ancestor that is a Context; fatal when there is none.
    ZeqBase* findContext();
    // A new container named after the class and this object's address, filled by addPropertiesTo.
    // The caller owns it.
    PropertyContainer* getProperties();
    // Sends a reference-notify event to the owner of every live link pointing here.
    void notifyReferenceOwners();
    // The parent when it is an object (a bare list head is not).
    ZeqBase* getParent() const;
    ZeqBase* getFirstChild() const { return static_cast<ZeqBase*>(firstChild); }
    ZeqBase* getLastChild() const { return static_cast<ZeqBase*>(lastChild); }

    // Tree and state changes made on every peer at once (remote calls that run everywhere). A
    // server sends them and runs them; a client may make them only inside a body it received.
    void netDeleteChildren();
    void netAddChild(ZeqBase* child);
    void netRemoveChild(ZeqBase* child);
    void netCallPostReplicate();
    void netCallPostReplicateTree();
    void netSetState(int32_t newState);
    void netGotoState(int32_t newState, double delay);
    // Whether `child` may become a child of this object when data from outside asks for it: never
    // into its own subtree (a cycle), never so deep that walking the tree could exhaust the stack.
    bool mayAdopt(const ZeqBase* child) const;

    // Offers an event to the receiver's ancestors, then the receiver, then lets it bubble up.
    static void deliverEvent(ObjectEvent* event);

    bool bVisible = true;
    bool bSkipVisibility = false;
    bool bInputDisabled = false;
    bool bNoSerialize = false;
    int32_t objectUID = -1;
    ZeqBase* delegate = nullptr;
    ReferrerList referrers{this};
    AllObjectsNode allObjectsNode{this};
};
