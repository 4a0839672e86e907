// Navigators of the level: their record, the programming of a runtime navigator, the loop icon.
#include "game/level/navigation/EditorNavigator.h"

#include "engine/core/object/NetRoleBase.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyBool.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyEnum.h"
#include "engine/core/properties/PropertyReference.h"
#include "engine/core/system/Log.h"
#include "engine/media/images/Skin.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/level/model/EditorDrawing.h"
#include "game/level/model/EditorInput.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/EditorLevelDebug.h"
#include "game/level/model/LevelEditing.h"
#include "game/level/model/LevelFile.h"
#include "game/level/navigation/EditorNavCommand.h"
#include "game/level/placements/EditorEnemy.h"
#include "game/session/GameController.h"

// Programs an enemy's runtime navigator from a placed record and lets the editing view change its
// command list. A spawn sets the orientation and loop mode, sends the navigator to the start
// point, queues a command for each filled slot and may close with a kill command. Slot order is
// queue order, so toggling a command in the editor also decides when it plays. Spawning, checking,
// drawing and toggling walk the first nine slots, while the record holds all ten.
ZEQ_REGISTER_CLASS_ID(EditorNavigator, A99Object, 0xfe205112);

namespace
{
// Indexed by slot for both the record and the error texts, so entry i has to name pCommand[i].
const UChar* const SLOT_NAMES[EditorNavigator::SLOT_COUNT] = {u"pCommand0", u"pCommand1", u"pCommand2", u"pCommand3",
                                                              u"pCommand4", u"pCommand5", u"pCommand6", u"pCommand7",
                                                              u"pCommand8", u"pCommand9"};

// Where the loop icon sits beside the navigator, in level units.
constexpr float LOOP_ICON_OFFSET = 16.0f;

// The level that holds the object: the nearest level above it, else the current world's.
EditorLevel* levelOf(const ZeqBase* object)
{
    // The search starts at the parent, so an object is never taken for its own level. A null
    // object skips the loop and gets the current level.
    for (const BasicLink* p = object ? object->parent : nullptr; p; p = p->parent)
        if (auto* level = dynamic_cast<EditorLevel*>(const_cast<BasicLink*>(p))) return level;
    return EditorLevel::current();
}
} // namespace

EditorNavigator::EditorNavigator()
{
    // The array is declared without owners for its elements, so each reference is given this
    // object here.
    for (ObjectRef& ref : pCommand)
        ref.owner = this;
    editorSkin = editorIcon(u"editor_icons:6");
}

void EditorNavigator::addPropertiesTo(PropertyContainer* container)
{
    EditorObject::addPropertiesTo(container);
    container->addChild(new PropertyEnum<int32_t>(u"orientation", 0, orientation, ORIENTATION_COUNT));
    container->addChild(new PropertyEnum<int32_t>(u"loopMode", 0, loopMode, LOOP_MODE_COUNT));
    PropertyContainer::addBool(bAddKillCommandAtEnd, container, u"bAddKillCommandAtEnd");
    for (int32_t i = 0; i < SLOT_COUNT; ++i)
        container->addChild(new PropertyReference<EditorNavCommand>(SLOT_NAMES[i], PROP_EDITOR_REFERENCE, pCommand[i]));
}

EditorNavCommand* EditorNavigator::command(int32_t i) const
{
    // An index outside 0 to 9 gives null instead of reading past the array. Index 9 is still
    // answered, though the loops over used slots stop at 8.
    return i >= 0 && i < SLOT_COUNT ? pCommand[i].as<EditorNavCommand>() : nullptr;
}

void EditorNavigator::checkLevelData(const std::vector<ZeqBase*>& objects, std::vector<UString>& errors,
                                     std::vector<UString>& /*warnings*/) const
{
    // Empty slots pass, since the spawn skips them too.
    for (int32_t i = 0; i < USED_SLOTS; ++i)
        if (EditorNavCommand* editor = command(i); editor && !editor->createsCommand())
            errors.push_back(formatString(u"%s names %s, which makes no command", SLOT_NAMES[i],
                                          LevelFile::describe(editor, objects).c_str()));
}

void EditorNavigator::spawnInGameNavigator(int32_t& spawnSequence, EditorEnemy* placement, Enemy* enemy)
{
    Navigator* navigator = enemy ? enemy->getNavigator() : nullptr;
    if (!navigator) {
        // Every construct call makes the enemy's navigator; a class without one is not placeable.
        ZEQ_LOG(u"Navigator @%d: the enemy of placement @%d has no navigator; nothing programmed.", editorObjectUID,
                placement ? placement->editorObjectUID : -1);
        return;
    }
    navigator->setOrientation(orientation);
    navigator->setLoopMode(loopMode);

    // The placement stands in the level's space; the enemy flies in the world's.
    V3 start = placement ? placement->position : position;
    GameController* gc = GameController::current();
    // Without a placement the start is the navigator's own position and this falls back on the
    // current level. If the game, its world context or the level is absent, the start stays in
    // level space.
    EditorLevel* level = levelOf(placement);
    if (gc && gc->worldContext && level)
        start = gc->worldContext->convertPositionFrom(level, start.x, start.y, start.z);
    navigator->gotoPoint(start, 0.0f, nullptr);

    // Gaps close up in the queue: with slots 0 and 2 set and slot 1 empty, two commands follow
    // each other directly.
    for (int32_t i = 0; i < USED_SLOTS; ++i) {
        EditorNavCommand* editor = command(i);
        if (!editor) continue;
        // The spawn returns the general object type, so a null or a result that is no NavCommand
        // is left out of the queue.
        if (auto* made = dynamic_cast<NavCommand*>(editor->spawnInGameObject(spawnSequence)))
            navigator->addCommand(made);
    }

    // In a loop mode other than 0 the flag has no effect.
    if (bAddKillCommandAtEnd && loopMode == 0) {
        auto* kill = new NavKill;
        // Registering takes the next free id on every peer, so the kill command has to keep its
        // place in the order, after the slots' commands.
        NetRoleBase::current()->registerObject(kill, 0);
        navigator->addCommand(kill);
    }
}

void EditorNavigator::render()
{
    EditorObject::render();
    const bool bEditing = LevelEditing::active() != nullptr;
    if (bEditing) {
        for (int32_t i = 0; i < USED_SLOTS; ++i) {
            // Only a position is needed here, so the slot is read as a plain editor object.
            auto* c = pCommand[i].as<EditorObject>();
            if (!c) continue;
            drawEditorArrow(position, c->position, 0x80ff00ffu);
            // The slot number sits halfway along its arrow: between x 100 and x 200 it is drawn at
            // 150.
            const V3 middle((position.x + c->position.x) * 0.5f, (position.y + c->position.y) * 0.5f,
                            (position.z + c->position.z) * 0.5f);
            drawEditorText(middle, 0xff000000u, 36, formatString(u"%d", static_cast<int>(i)));
        }
    }
    // The arrows need the editing view. The icon needs a loop mode other than 0 and either that
    // view or debug drawing.
    if (loopMode == 0 || (!bEditing && !levelDebugDrawing())) return;
    Skin* icon = editorIcon(u"editor_icons:8");
    if (!icon) return;
    Renderable marker;
    const V3 at(position.x + LOOP_ICON_OFFSET, position.y - LOOP_ICON_OFFSET, position.z);
    marker.setPlacement(icon, &at, nullptr, nullptr, nullptr, nullptr);
    marker.render();
    marker.setSkin(nullptr);
}

void EditorNavigator::toggleCommand(EditorNavCommand* c)
{
    // A command already in the list is removed at its first match and the later ones move down: A,
    // B, C without B becomes A, C. The argument must not be null, as a null would match the first
    // empty slot and be treated as a removal.
    for (int32_t i = 0; i < USED_SLOTS; ++i) {
        if (pCommand[i].get() != c) continue;
        for (int32_t j = i; j + 1 < USED_SLOTS; ++j)
            pCommand[j].set(pCommand[j + 1].get());
        // Needed when all nine were set: the shift copies slot 8 into slot 7, and without this the
        // last command would stand in both.
        pCommand[USED_SLOTS - 1].set(nullptr);
        return;
    }
    // The first gap is filled, not the end of the list. With slots 0 and 2 set, a new command
    // lands in slot 1 and plays before the one in slot 2.
    for (int32_t i = 0; i < USED_SLOTS; ++i) {
        if (!pCommand[i].get()) {
            pCommand[i].set(c);
            return;
        }
    }
    pCommand[USED_SLOTS - 1].set(c);
}

bool EditorNavigator::onEvent(ObjectEvent* event)
{
    if (event && event->type == EVENT_KEY && LevelEditing::active()) {
        // Any other key, or a key pressed with no command under the pointer, goes on to the base
        // handler.
        if (auto* c = editorHoverAs<EditorNavCommand>(); c && editorLinkKeyPressed()) {
            toggleCommand(c);
            sendChanged();
            return true;
        }
    }
    return A99Object::onEvent(event);
}
