// Editor objects in the level editor's view: icons and labels, picking, the focus and the
// selection chain, dragging, the editing keys, copies and the drawing order.
#include "engine/core/files/ResourceManager.h"
#include "engine/core/object/NetRoleBase.h"
#include "engine/core/stream/ObjectPacket.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/input/PointerDispatcher.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/graphics/Context.h"
#include "engine/media/images/Skin.h"
#include "game/level/model/EditorDrawing.h"
#include "game/level/model/EditorLayer.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/EditorObject.h"
#include "game/level/model/LevelEditing.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace
{

// Seconds from a clock that never runs backwards. Only the difference between two readings means
// anything.
double editorClock()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// May be null. The key helpers below then answer false, so no editing key acts without an input
// service.
ZeqInput* editorInput()
{
    return zeq ? zeq->pZeqInput : nullptr;
}

bool pressed(int32_t key)
{
    ZeqInput* input = editorInput();
    return input && input->wasKeyPressed(key);
}

bool pressedWith(int32_t key, int32_t modifiers)
{
    ZeqInput* input = editorInput();
    return input && input->wasKeyPressedWithModifiers(key, modifiers);
}

bool held(int32_t key)
{
    ZeqInput* input = editorInput();
    return input && input->isKeyDown(key);
}

// The search starts with the object itself and goes up through its parents; null when no Context
// is among them.
Context* contextOf(ZeqBase* object)
{
    for (ZeqBase* o = object; o; o = o->getParent())
        if (auto* context = dynamic_cast<Context*>(o)) return context;
    return nullptr;
}

ZeqBase* rootOf(ZeqBase* object)
{
    ZeqBase* root = object;
    while (ZeqBase* parent = root->getParent())
        root = parent;
    return root;
}

// The object the pointer is over, skipping `skip` hits from the top.
ZeqBase* objectUnderPointer(ZeqBase* self, int skip)
{
    // The dispatcher's hover can only stand for the first hit. Deeper hits, or a pointer with no
    // hover, need a pick from the root of the tree.
    if (skip == 0 && zeq && zeq->pPointerDispatcher) {
        if (ZeqBase* hover = zeq->pPointerDispatcher->getHover()) return hover;
    }
    return rootOf(self)->pickObject(skip);
}

int32_t layerIndexOf(EditorLevel* level, ZeqBase* list)
{
    if (!level) return -1;
    // The test for a null layer keeps a null list from matching an unset slot. -1 means the list
    // is not a layer, or there is no level.
    for (int32_t i = 0; i < EditorLevel::LAYER_COUNT; ++i)
        if (level->layers[i] && level->layers[i] == list) return i;
    return -1;
}

// Keeps the sign, negative zero counting as negative.
float atLeastHundredth(float value)
{
    // 0.004 becomes 0.01 and -0.004 becomes -0.01. Scaling by dragging multiplies the old scale,
    // so a scale of zero could never grow again.
    if (std::fabs(value) >= 0.01f) return value;
    return std::signbit(value) ? -0.01f : 0.01f;
}

} // namespace

int EditorObject::copiesBeingRead = 0;

void EditorObject::makeInvertible()
{
    if (bHasInvXform) return;
    // Set before updateXform(), so that this very update already yields the inverse that drag()
    // needs for world2local().
    bHasInvXform = true;
    updateXform();
}

void EditorObject::netPostReplicate()
{
    if (LevelEditing* editing = LevelEditing::active())
        if (EditorLevel* level = editing->editedLevel()) setHomeList(level);
}

void EditorObject::setHomeList(EditorLevel* level)
{
    homeList = level->miscList;
}

void EditorObject::renderEditing()
{
    LevelEditing* editing = LevelEditing::active();
    if (!pSkin) {
        // The icon stands in for the missing skin; an object without an icon shows its label only.
        if (editorSkin) {
            // The icon is lent for this draw only. A null pSkin is how this method and
            // isMouseInside() know that the icon stands in, so it must be null again afterwards.
            setSkin(editorSkin);
            Renderable::render();
            setSkin(nullptr);
        }
        drawEditorText(position, 0xffffffffu, 5,
                       formatString(u"%s %d", getClass()->getName().c_str(), static_cast<int>(editorObjectUID)));
    }
    Renderable::render();
    // Everything below belongs to the edited object alone: the measuring arrow while left shift is
    // held, and the circles of the selection.
    if (editing->editedObject() != this) return;
    Context* context = contextOf(this);
    if (context && held(DIK_LSHIFT)) {
        const V3 p = context->pointerPosition;
        drawEditorArrow(position, p, 0xff0080ffu);
        const double dx = p.x - position.x, dy = p.y - position.y, dz = p.z - position.z;
        // The length includes z, but the angle lies in the xy plane. A pointer 30 away in x and 40
        // in y, at equal z, shows 50.0, 0.927 rad and 53.1 deg.
        const double angle = std::atan2(dy, dx);
        drawEditorText(V3(p.x, p.y - 15.0f, p.z), 0xff0080ffu, 3,
                       formatString(u"%.1lf", std::sqrt(dx * dx + dy * dy + dz * dz)));
        drawEditorText(V3(p.x, p.y - 25.0f, p.z), 0xff0080ffu, 3, formatString(u"%.3lf rad", angle));
        drawEditorText(V3(p.x, p.y - 35.0f, p.z), 0xff0080ffu, 3,
                       formatString(u"%.1lf deg", angle * 360.0 / 6.2831854820251465));
    }
    if (nextSelected) {
        // The head of the selection gets a white circle and the chained objects green ones. A
        // radius of at least 16 keeps tiny objects visible, and the loop also ends if the chain
        // leads back to the head.
        drawEditorCircle(boundsCenter, 0xffffffffu, std::max(boundsRadius, 16.0f));
        for (EditorObject* o = nextSelected; o && o != this; o = o->nextSelected)
            drawEditorCircle(o->boundsCenter, 0xff00ff00u, std::max(o->boundsRadius, 16.0f));
    }
}

bool EditorObject::onEditingEvent(ObjectEvent* event, bool& accepted)
{
    LevelEditing* editing = LevelEditing::active();
    accepted = false;
    switch (event->type) {
    case EVENT_FOCUS_LOST:
        if (event->extra != 0) return false;
        // Cleared only while this object is still the edited one; if another has already taken its
        // place, that entry must stay.
        if (NetRoleBase::current() && editing->editedObject() == this) editing->setEditedObject(nullptr);
        accepted = true;
        return true;
    case EVENT_FOCUS_GAINED:
        // The cursor remembers where the object stood when it took the focus; Ctrl+Z moves an
        // object to the cursor. Clearing the link starts a new selection with this object alone.
        editing->setCursor(position);
        editing->setEditedObject(this);
        nextSelected = nullptr;
        accepted = true;
        return true;
    case EVENT_DRAG:
        // The move comes before the change event, so whatever the event sets off works with the
        // new position.
        drag();
        sendChanged();
        accepted = true;
        return true;
    case EVENT_KEY:
        if (onEditingKey(event)) {
            accepted = true;
            return true;
        }
        return false;
    case EVENT_POINTER_MOVED: {
        ZeqInput* input = editorInput();
        // While this button is held, sweeping the pointer over other editor objects adds them to
        // the selection, or takes them out with left shift.
        if (input && input->mouseButtons[1]) {
            auto* other = dynamic_cast<EditorObject*>(objectUnderPointer(this, 0));
            if (other && other != this) {
                if (held(DIK_LSHIFT)) {
                    for (EditorObject* o = this; o; o = o->nextSelected) {
                        // Looks for the object that links to `other` and bridges the gap: this, A,
                        // B without A becomes this, B. The link of A is cleared so that it no
                        // longer leads into the chain.
                        if (o->nextSelected == other) {
                            o->nextSelected = other->nextSelected;
                            other->nextSelected = nullptr;
                            break;
                        }
                    }
                } else {
                    bool bHeld = false;
                    for (EditorObject* o = nextSelected; o && o != this; o = o->nextSelected)
                        if (o == other) bHeld = true;
                    // New objects go in right behind the head. An object already in the chain must
                    // not be linked twice: adding A again to this, B, A would make A and B point
                    // at each other and lose the end.
                    if (!bHeld) {
                        other->nextSelected = nextSelected;
                        nextSelected = other;
                    }
                }
            }
        }
        return false;
    }
    default:
        return false;
    }
}

bool EditorObject::onEditingKey(ObjectEvent* /*event*/)
{
    LevelEditing* editing = LevelEditing::active();
    if (!editing) return false;
    if (pressed(DIK_DELETE)) {
        // Only marked as dead, because the object is still running its own event handler here. An
        // undeletable object takes the key too, but nothing happens.
        if (!bUndeletable) bDead = true;
        return true;
    }
    if (pressed(DIK_PERIOD)) {
        // Right shift asks for no target, which moves the object to the end of its layer or on to
        // the next one. The false below lets the key travel on.
        if (held(DIK_RSHIFT)) {
            moveProxyAfter(nullptr);
        } else if (auto* other = dynamic_cast<EditorObject*>(objectUnderPointer(this, 0)); other && other != this) {
            moveProxyAfter(other);
        }
        return false;
    }
    if (pressed(DIK_COMMA)) {
        if (held(DIK_RSHIFT)) {
            moveProxyBefore(nullptr);
        } else {
            ZeqBase* under = objectUnderPointer(this, 0);
            // The pointer is often over this object itself; the second hit then gives the object
            // to move behind.
            if (under == this) under = objectUnderPointer(this, 1);
            if (auto* other = dynamic_cast<EditorObject*>(under); other && other != this) moveProxyBefore(other);
        }
        return false;
    }
    if (pressedWith(DIK_V, MODIFIERS_CTRL)) {
        if (!bUnduplicatable) duplicateSelection();
        return true;
    }
    if (pressedWith(DIK_F, MODIFIERS_CTRL)) {
        V3 s = scale;
        // Steps through three mirrorings and keeps the sizes: (2, 2) becomes (-2, 2), then (2,
        // -2), then (2, 2) again.
        if (s.y < 0.0f) {
            s.x = std::fabs(s.x);
            s.y = std::fabs(s.y);
        } else if (s.x > 0.0f) {
            s.x = -s.x;
            s.y = std::fabs(s.y);
        } else if (s.y > 0.0f) {
            s.x = std::fabs(s.x);
            s.y = -s.y;
        }
        scale = s;
        updateXform();
        return true;
    }
    if (pressedWith(DIK_B, MODIFIERS_CTRL)) {
        const ClassRecord* resourceClass = nullptr;
        // An object that owns its skin returns no slot, so no picker opens, but the key still
        // counts as taken.
        if (Skin** slot = getSkin(resourceClass)) editing->openPicker(this, slot, resourceClass);
        return true;
    }
    if (pressedWith(DIK_Z, MODIFIERS_CTRL)) {
        const V3 cursor = editing->cursor();
        // Goes through the virtual moveBy() instead of setting the position, so a subclass can
        // bring its derived values along, as a trigger point does with its rail distance.
        moveBy(cursor.x - position.x, cursor.y - position.y, cursor.z - position.z);
        sendChanged();
        return true;
    }
    for (int32_t key : {DIK_1, DIK_2}) {
        if (!pressedWith(key, MODIFIERS_NONE)) continue;
        // Steps the number after the colon in the skin's resource name: from "sheet:4", key 1
        // tries "sheet:3" and key 2 "sheet:5". If no skin is found under the new name, the old one
        // stays. An owned skin is not stepped.
        if (pSkin && !bOwnsSkin && zeq && zeq->pResourceManager) {
            const UString name = zeq->pResourceManager->findName(pSkin);
            const size_t colon = name.find(u':');
            if (colon != UString::npos) {
                int index = 0;
                if (scanString(name.c_str() + colon + 1, u"%d", &index) == 1) {
                    index += key == DIK_1 ? -1 : 1;
                    const UString next = formatString(u"%s:%d", name.substr(0, colon).c_str(), index);
                    if (auto* skin = dynamic_cast<Skin*>(zeq->pResourceManager->find(false, next))) setSkin(skin);
                }
            }
        }
        return true;
    }
    if (pressedWith(DIK_G, MODIFIERS_CTRL)) {
        const int32_t g = editing->gridSize();
        // Without a positive grid size nothing is snapped, which also keeps the division below
        // from dividing by zero. The change event is sent either way.
        if (g > 0) {
            auto snap = [g](float v) {
                return static_cast<float>(g) * std::trunc((v + static_cast<float>(g / 2)) / static_cast<float>(g));
            };
            moveBy(snap(position.x) - position.x, snap(position.y) - position.y, 0.0f);
        }
        sendChanged();
        return true;
    }
    const struct {
        int32_t key;
        float dx, dy;
    } arrows[] = {{DIK_UP, 0.0f, 1.0f}, {DIK_DOWN, 0.0f, -1.0f}, {DIK_LEFT, -1.0f, 0.0f}, {DIK_RIGHT, 1.0f, 0.0f}};
    // An arrow key without modifiers nudges the object by one unit; false lets the key travel on.
    for (const auto& arrow : arrows) {
        if (pressedWith(arrow.key, MODIFIERS_NONE)) {
            moveBy(arrow.dx, arrow.dy, 0.0f);
            return false;
        }
    }
    return false;
}

void EditorObject::drag()
{
    Context* context = contextOf(this);
    ZeqInput* input = editorInput();
    // Pointer positions come from the Context above the object, so an object outside one cannot be
    // dragged.
    if (!context || !input) return;
    const V3 p = context->pointerPosition;
    const V3 q = context->previousPointerPosition;
    const V3 d(p.x - q.x, p.y - q.y, p.z - q.z);
    const int32_t modifiers = input->modifierState;
    if (held(DIK_R) && modifiers == MODIFIERS_NONE) {
        // Adds the angle the pointer has swept around the object since its previous position. A
        // sweep from straight right to straight up adds a quarter turn, about 1.571.
        float angle = static_cast<float>(std::atan2(p.y - position.y, p.x - position.x) -
                                         std::atan2(q.y - position.y, q.x - position.x)) +
                      rotation.z;
        angle = std::fmod(angle, 6.2831855f);
        // fmod keeps the sign, so a negative angle gets one full turn added: -0.5 becomes about
        // 5.783.
        if (angle < 0.0f) angle += 6.2831855f;
        setRotation(0.0f, 0.0f, angle);
    } else if (held(DIK_S)) {
        makeInvertible();
        const V3 pl = world2local(p);
        const V3 ql = world2local(q);
        // The factor is how much farther from the object's origin the pointer is now, in local
        // coordinates: from 10 to 12 gives 1.2. The absolute value keeps a drag across the origin
        // from mirroring the object, and a previous coordinate of zero counts as no change.
        float fx = ql.x != 0.0f ? std::fabs(pl.x / ql.x) : 1.0f;
        float fy = ql.y != 0.0f ? std::fabs(pl.y / ql.y) : 1.0f;
        // Unless shift alone is held, both axes take the mean, so 1.2 and 1.0 scale both by 1.1.
        if (modifiers != MODIFIERS_SHIFT) fx = fy = (fx + fy) * 0.5f;
        if ((modifiers == MODIFIERS_ALT || modifiers == MODIFIERS_ALT_SHIFT || modifiers == MODIFIERS_CTRL_ALT) &&
            std::fabs(d.x) <= std::fabs(d.y))
            fx = 1.0f;
        V3 s(atLeastHundredth(scale.x * fx), atLeastHundredth(scale.y * fy), scale.z);
        // These control combinations discard the dragged result and reset the scale on all three
        // axes.
        if (modifiers == MODIFIERS_CTRL || modifiers == MODIFIERS_CTRL_ALT || modifiers == MODIFIERS_CTRL_SHIFT)
            s = V3(1.0f, 1.0f, 1.0f);
        setScale(s.x, s.y, s.z);
    } else {
        // Moves by whole units, cut towards zero: 3.7 moves 3 and -3.7 moves -3. The chained
        // objects get the same offset, so the selection keeps its arrangement.
        const float dx = std::trunc(d.x), dy = std::trunc(d.y);
        moveBy(dx, dy, 0.0f);
        for (EditorObject* o = nextSelected; o && o != this; o = o->nextSelected)
            o->moveBy(dx, dy, 0.0f);
    }
}

EditorObject* EditorObject::duplicate()
{
    ObjectPacket packet(6, 0x100000);
    // Set before anything is written, because the writing and the reading of this packet both have
    // to treat it as an in-process copy.
    packet.bInProcessClone = true;
    double start = editorClock();
    ZeqBase* source = this;
    packet.doPointer2(source);
    double end = editorClock();
    ZEQ_LOG(u"Saving time=%.9lf", end - start);

    packet.rewindToRead();
    start = editorClock();
    ZeqBase* copy = nullptr;
    // Raised for the read alone: the constructors that run inside it leave the UIDs to the loop
    // further down.
    ++copiesBeingRead;
    const bool bRead = packet.doPointer2(copy);
    --copiesBeingRead;
    end = editorClock();
    ZEQ_LOG(u"Creation time=%.9lf", end - start);

    start = editorClock();
    if (bRead && copy) packet.postReplicateAll();
    end = editorClock();
    ZEQ_LOG(u"Loading time=%.9lf", end - start);

    auto* object = dynamic_cast<EditorObject*>(copy);
    // A copy of another class is deleted here because nobody else holds it; deleting null does
    // nothing.
    if (!object) {
        delete copy;
        return nullptr;
    }
    // The record carried the source's UIDs: each editor object of the copy takes a new one, in
    // the order they were made.
    if (LevelEditing* editing = LevelEditing::active()) {
        for (ZeqBase* made : packet.getReadObjects())
            if (auto* editorObject = dynamic_cast<EditorObject*>(made))
                editorObject->editorObjectUID = editing->takeEditorUID();
    }
    // The copy starts outside any selection; duplicateSelection() links it where needed. It has no
    // parent yet, so placing it is up to the caller.
    object->nextSelected = nullptr;
    return object;
}

void EditorObject::duplicateSelection()
{
    // The head first: the copy goes after it, a little aside, and takes the focus (which clears its
    // chain); then the chain's objects, each after its own source, chained in the same order.
    EditorObject* previousCopy = nullptr;
    for (EditorObject* source = this; source; source = source->nextSelected) {
        // The head was already checked by onEditingKey(). With A, B, C selected and B
        // unduplicatable, the result is a copy of A chained to a copy of C.
        if (source != this && source->bUnduplicatable) continue;
        ZeqBase* parent = source->getParent();
        EditorObject* copy = source->duplicate();
        if (copy) {
            if (parent) parent->insertChildAfter(copy, source);
            copy->moveProxyAfter(source);
            copy->moveBy(10.0f, -10.0f, 0.0f);
            if (source == this) {
                if (zeq && zeq->pPointerDispatcher) zeq->pPointerDispatcher->setFocus(copy);
            } else if (previousCopy) {
                previousCopy->nextSelected = copy;
            }
            previousCopy = copy;
        }
        // Ends the walk when the chain leads back to the head, which would otherwise be copied
        // again without end.
        if (source->nextSelected == this) break;
    }
}

// Hands out the address of pSkin itself, so the slot is valid only as long as the object lives.
// Without a slot, resourceClass is left as it was.
Skin** EditorObject::getSkin(const ClassRecord*& resourceClass)
{
    if (bOwnsSkin) return nullptr;
    resourceClass = Skin::staticClass();
    return &pSkin;
}

void EditorObject::moveProxyAfter(EditorObject* target)
{
    ZeqBase* parent = getParent();
    if (!parent) return;
    if (target) {
        // A target without a parent (or with another) leaves the order as it is.
        if (target->getParent() != parent || target == this) return;
        // Taken out only after the checks above; leaving after the removal would strand the object
        // without a parent.
        parent->removeChild(this);
        parent->insertChildAfter(this, target);
        return;
    }
    // The first call brings the object to the end of its own layer, and only a further call moves
    // it on. In A, B, C, moving B gives A, C, B; moving it again puts it at the end of the next
    // layer.
    if (parent->getLastChild() != this) {
        parent->removeChild(this);
        parent->addChild(this);
        return;
    }
    EditorLevel* level = editedLevel();
    const int32_t layer = layerIndexOf(level, parent);
    // Stops at the front layer and for a parent that is not a layer, so the index below is not
    // raised past the front.
    if (layer < 0 || layer == EditorLevel::LAYER_FRONTPARALLAX) return;
    parent->removeChild(this);
    level->layers[layer + 1]->addChild(this);
}

void EditorObject::moveProxyBefore(EditorObject* target)
{
    ZeqBase* parent = getParent();
    if (!parent) return;
    if (target) {
        // A target without a parent (or with another) leaves the order as it is.
        if (target->getParent() != parent || target == this) return;
        parent->removeChild(this);
        parent->insertChildBefore(this, target);
        return;
    }
    if (parent->getFirstChild() != this) {
        parent->removeChild(this);
        parent->addChildFront(this);
        return;
    }
    EditorLevel* level = editedLevel();
    const int32_t layer = layerIndexOf(level, parent);
    // Covers both a parent that is not a layer (-1) and the rearmost layer (0), neither of which
    // has a layer behind it.
    if (layer <= 0) return;
    parent->removeChild(this);
    // Goes to the start of that layer's list, so it ends up behind everything there, the mirror of
    // moveProxyAfter().
    level->layers[layer - 1]->addChildFront(this);
}
