// Level files: the reader's class filter, the reasons of damaged bytes, and the checks.
#include "game/level/model/LevelFile.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/core/object/ClassRecord.h"
#include "engine/core/properties/PropertyArray.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyDouble.h"
#include "engine/core/properties/PropertyEnum.h"
#include "engine/core/properties/PropertyFloat.h"
#include "engine/core/stream/ObjectPacket.h"
#include "game/level/CameraRail.h"
#include "game/level/curves/CurveCheck.h"
#include "game/level/curves/EditorBezierSegment.h"
#include "game/level/model/EditorCameraRailNode.h"
#include "game/level/model/EditorCollisionCircle.h"
#include "game/level/model/EditorLayer.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/EditorTriggerPoint.h"
#include "game/level/model/EditorZone.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace
{

// Deletes what a rejected read created. Damaged data can make an object read early the child of
// one read later, so every object leaves its parent first and none is deleted along with another.
void discardObjects(const std::vector<ZeqBase*>& objects)
{
    for (ZeqBase* object : objects)
        if (BasicLink* parent = object->parent) parent->removeChild(object);
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        delete *it;
}

UString className(const ClassRecord* record)
{
    return record ? record->getReadableName() : UString(u"?");
}

// Collects the enumerations of a record, going down into nested groups and joining the names with
// dots: a property named mode in a group named wave comes out as wave.mode. The pointers put into
// `out` point into the container, which has to outlive them.
void findEnums(PropertyContainer* container, const UString& prefix,
               std::vector<std::pair<UString, PropertyEnumBase*>>& out)
{
    for (ChildIterator it(container); !it.bDone; it.next()) {
        auto* property = it.get<Property>();
        const UString path = prefix.empty() ? property->name : prefix + u"." + property->name;
        if (auto* e = dynamic_cast<PropertyEnumBase*>(property))
            out.emplace_back(path, e);
        else if (auto* group = dynamic_cast<PropertyContainer*>(property))
            findEnums(group, path, out);
    }
}

// A number that is not finite, anywhere in an object's record: the first element of an array
// that holds one names the array.
void findNonFinite(PropertyContainer* container, const UString& prefix, std::vector<UString>& out)
{
    for (ChildIterator it(container); !it.bDone; it.next()) {
        auto* property = it.get<Property>();
        const UString path = prefix.empty() ? property->name : prefix + u"." + property->name;
        // Stays true for kinds not tested below and for a group, whose members are reported by the
        // recursive call under their own paths.
        bool bFinite = true;
        if (auto* f = dynamic_cast<PropertyFloat*>(property)) {
            bFinite = std::isfinite(*f->value);
        } else if (auto* d = dynamic_cast<PropertyDouble*>(property)) {
            bFinite = std::isfinite(*d->value);
        } else if (auto* fa = dynamic_cast<PropertyArray<float>*>(property)) {
            for (int32_t i = 0; i < *fa->countPointer && bFinite; ++i)
                bFinite = std::isfinite((*fa->arrayPointer)[i]);
        } else if (auto* va = dynamic_cast<PropertyArray<V3>*>(property)) {
            for (int32_t i = 0; i < *va->countPointer && bFinite; ++i) {
                const V3& v = (*va->arrayPointer)[i];
                bFinite = std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
            }
        } else if (auto* group = dynamic_cast<PropertyContainer*>(property)) {
            findNonFinite(group, path, out);
        }
        if (!bFinite) out.push_back(path);
    }
}

// A value outside [low, high] as "<field> is <value>, outside <low> to <high>".
void checkRange(std::vector<UString>& errors, const UString& name, const UChar* field, double value, double low,
                double high)
{
    // Asked as "lies inside" so that a NaN, for which both comparisons are false, would be
    // reported too. Both ends count as inside: with 0 to 100, 0 passes and -5 does not.
    if (value >= low && value <= high) return;
    errors.push_back(formatString(u"%s: %s is %g, outside %g to %g", name.c_str(), field, value, low, high));
}

// A value whose size lies outside [low, high], either sign allowed, as "<field> is <value>, outside
// <low> to <high> (either sign)".
void checkSize(std::vector<UString>& errors, const UString& name, const UChar* field, double value, double low,
               double high)
{
    // The sign is dropped before the comparison: with 0.01 to 100, a mirrored scale of -2 passes
    // as 2, while 0 and -0.005 fail.
    if (std::fabs(value) >= low && std::fabs(value) <= high) return;
    errors.push_back(
        formatString(u"%s: %s is %g, outside %g to %g (either sign)", name.c_str(), field, value, low, high));
}

// The numbers play depends on: finite everywhere, positions and rail lengths within the level's
// extent, the rail's speeds and zoom where the camera still moves and shows something, and
// parallax and scale that the game can draw.
void checkNumbers(ZeqBase* object, PropertyContainer* properties, const UString& name, std::vector<UString>& errors)
{
    std::vector<UString> nonFinite;
    findNonFinite(properties, UString(), nonFinite);
    for (const UString& path : nonFinite)
        errors.push_back(formatString(u"%s: %s is not a finite number", name.c_str(), path.c_str()));
    // An infinite or NaN field would fail its range check as well, so stopping here keeps one
    // cause from giving two lines.
    if (!nonFinite.empty()) return;

    constexpr double EXTENT = LevelFile::MAX_COORDINATE;
    // The tests from here on are independent, not a chain, because one object can match several: a
    // trigger point is an EditorObject too, so its position and scale are checked here and its
    // railActivationLength further down.
    if (auto* e = dynamic_cast<EditorObject*>(object)) {
        checkRange(errors, name, u"position.x", e->position.x, -EXTENT, EXTENT);
        checkRange(errors, name, u"position.y", e->position.y, -EXTENT, EXTENT);
        checkRange(errors, name, u"position.z", e->position.z, -EXTENT, EXTENT);
        checkSize(errors, name, u"scale.x", e->scale.x, LevelFile::MIN_SCALE, LevelFile::MAX_SCALE);
        checkSize(errors, name, u"scale.y", e->scale.y, LevelFile::MIN_SCALE, LevelFile::MAX_SCALE);
        checkSize(errors, name, u"scale.z", e->scale.z, LevelFile::MIN_SCALE, LevelFile::MAX_SCALE);
    }
    if (auto* node = dynamic_cast<EditorCameraRailNode*>(object)) {
        checkRange(errors, name, u"cameraSpeed", node->cameraSpeed, CameraRail::MIN_SPEED, CameraRail::MAX_SPEED);
        checkRange(errors, name, u"cameraZoomFactor", node->cameraZoomFactor, CameraRail::MIN_ZOOM,
                   CameraRail::MAX_ZOOM);
        checkRange(errors, name, u"cameraAcceleration", node->cameraAcceleration, CameraRail::MIN_LEVEL_ACCELERATION,
                   CameraRail::MAX_LEVEL_ACCELERATION);
    }
    if (auto* layer = dynamic_cast<EditorLayer*>(object)) {
        checkRange(errors, name, u"parallaxScaling.x", layer->parallaxScaling.x, EditorLayer::MIN_PARALLAX,
                   EditorLayer::MAX_PARALLAX);
        checkRange(errors, name, u"parallaxScaling.y", layer->parallaxScaling.y, EditorLayer::MIN_PARALLAX,
                   EditorLayer::MAX_PARALLAX);
    }
    if (auto* activation = dynamic_cast<RailActivation*>(object))
        checkRange(errors, name, u"activationLength", activation->activationLength, 0.0, EXTENT);
    if (auto* trigger = dynamic_cast<EditorTriggerPoint*>(object))
        checkRange(errors, name, u"railActivationLength", trigger->railActivationLength, 0.0, EXTENT);
    if (auto* zone = dynamic_cast<EditorZone*>(object))
        checkRange(errors, name, u"zoneRadius", zone->zoneRadius, 0.0, EXTENT);
    if (auto* circle = dynamic_cast<EditorCollisionCircle*>(object))
        checkRange(errors, name, u"circleRadius", circle->circleRadius, 0.0, EXTENT);
}

} // namespace

bool LevelFile::isLevelClass(const ClassRecord* record)
{
    if (!record) return false;
    // ZeqBase is compared exactly because it stands for the plain lists; taking its descendants
    // would let in every class derived from it. EditorObject alone is accepted with its
    // descendants. The editor's context is matched by id, which needs no header of the editor.
    return record == ZeqBase::staticClass() || record == EditorLevel::staticClass() ||
           record->classId == EDITOR_CONTEXT_CLASS_ID || record == EditorLayer::staticClass() ||
           record == RailActivation::staticClass() || record == EditorBezierVertex::staticClass() ||
           record == EditorBezierSegment::staticClass() || record->isKindOf(EditorObject::staticClass());
}

UString LevelFile::describe(const ZeqBase* object, const std::vector<ZeqBase*>& objects)
{
    const UString name = className(object->getClass());
    if (auto* e = dynamic_cast<const EditorObject*>(object))
        return formatString(u"@%d (%s)", e->editorObjectUID, name.c_str());
    // Objects without a UID are numbered from 1 by their place in the list, so the third entry is
    // object 3. One that is not listed shows as object 0, a number no entry has.
    auto at = std::find(objects.begin(), objects.end(), object);
    const int32_t index = at == objects.end() ? 0 : static_cast<int32_t>(at - objects.begin()) + 1;
    return formatString(u"object %d (%s)", index, name.c_str());
}

ZeqBase* LevelFile::readGraph(ObjectPacket& packet, UString& reason)
{
    // The filter and the refusal of registered objects must be set before doPointer2, which
    // creates the objects as it reads.
    packet.mayCreate = [](const ClassRecord* record) { return isLevelClass(record); };
    packet.bRefuseRegistered = true;
    ZeqBase* root = nullptr;
    packet.doPointer2(root);
    // A null root without a read error means that the reference was read and is null. It needs a
    // reason of its own, since load treats null as failure.
    if (!packet.hasReadError()) {
        if (!root) reason = u"byte 0: the file names no object";
        return root;
    }
    // The order of the tests decides which cause is named when several hold: running out of data
    // comes first, then the packet's marker for a registered object, then an id without a class,
    // then a class outside the filter. Whatever is left is put down to a value.
    UString what;
    if (packet.bReadErrorTruncated)
        what = u"the data ends";
    else if (packet.readErrorProperty == u"(registered)")
        what = u"an object registered with a network role";
    else if (packet.readErrorObjectIndex >= 0 && packet.readErrorProperty.empty() && !packet.readErrorClass)
        what = formatString(u"class id 0x%08x names no class", packet.readErrorClassId);
    else if (packet.readErrorClass && !isLevelClass(packet.readErrorClass))
        what = formatString(u"class %s is not a level class", className(packet.readErrorClass).c_str());
    else
        what = u"a value that does not fit";
    // The line is built up as far as the details are known. A read that ran out in a zone's radius
    // could give "byte 120: the data ends, object 3 (EditorZone), property zoneRadius".
    reason = formatString(u"byte %d: %s", packet.readErrorOffset, what.c_str());
    if (packet.readErrorObjectIndex >= 0)
        reason +=
            formatString(u", object %d (%s)", packet.readErrorObjectIndex, className(packet.readErrorClass).c_str());
    // The registered marker sits in the property field but names no property; it has already
    // chosen the wording above and is left out here.
    if (!packet.readErrorProperty.empty() && packet.readErrorProperty != u"(registered)")
        reason += formatString(u", property %s", packet.readErrorProperty.c_str());
    return nullptr;
}

// Gathers failures instead of stopping at the first, so later tests must bear with what earlier
// ones found wrong, such as a null list. Only a root that is not an EditorLevel ends it early,
// because the rest reads the level's fields. Deleting a rejected graph is left to the caller.
std::vector<UString> LevelFile::check(ZeqBase* root, const std::vector<ZeqBase*>& objects,
                                      std::vector<UString>* warnings)
{
    std::vector<UString> errors;
    auto* level = dynamic_cast<EditorLevel*>(root);
    if (!level) {
        errors.push_back(
            root ? formatString(u"%s: the first object is not an EditorLevel", describe(root, objects).c_str())
                 : UString(u"the file names no level"));
        return errors;
    }

    // The layers and lists: ten distinct objects, children of the level.
    static const UChar* const LIST_NAMES[EditorLevel::LIST_COUNT] = {
        u"terrainList", u"triggerList", u"collisionList", u"cameraRailNodeList", u"bezierList", u"miscList"};
    static const UChar* const LAYER_NAMES[EditorLevel::LAYER_COUNT] = {
        u"layers[LAYER_REARPARALLAX]", u"layers[LAYER_REAR]", u"layers[LAYER_FRONT]", u"layers[LAYER_FRONTPARALLAX]"};
    ZeqBase* const lists[EditorLevel::LIST_COUNT] = {level->terrainList,   level->triggerList,
                                                     level->collisionList, level->cameraRailNodeList,
                                                     level->bezierList,    level->miscList};
    const UString levelName = describe(level, objects);
    // Takes in only layers and lists that pass the tests in the loop below, and the parent test of
    // the editor objects relies on it. A list rejected for its class or parent therefore also
    // brings an error for each editor object directly in it.
    std::set<const ZeqBase*> holders;
    // One loop covers both arrays: with four layers, 0 to 3 are the layers and 4 to 9 the lists,
    // so 5 is lists[1], the triggerList.
    for (int32_t i = 0; i < EditorLevel::LAYER_COUNT + EditorLevel::LIST_COUNT; ++i) {
        const bool bLayer = i < EditorLevel::LAYER_COUNT;
        ZeqBase* holder = bLayer ? level->layers[i] : lists[i - EditorLevel::LAYER_COUNT];
        const UChar* name = bLayer ? LAYER_NAMES[i] : LIST_NAMES[i - EditorLevel::LAYER_COUNT];
        // A chain, so each slot gives at most one line. The null test comes first because the
        // others use the holder; the insertion comes last, and when two slots name one object the
        // first passes and the second is reported.
        if (!holder)
            errors.push_back(formatString(u"%s: %s is not set", levelName.c_str(), name));
        else if (!bLayer && holder->getClass() != ZeqBase::staticClass())
            errors.push_back(
                formatString(u"%s: %s is %s, not a list", levelName.c_str(), name, describe(holder, objects).c_str()));
        else if (holder->parent != level)
            errors.push_back(formatString(u"%s: %s is not a child of the level", levelName.c_str(), name));
        else if (!holders.insert(holder).second)
            errors.push_back(formatString(u"%s: %s is another layer or list as well", levelName.c_str(), name));
    }
    if (level->editor && level->editor->getClass()->classId != EDITOR_CONTEXT_CLASS_ID)
        errors.push_back(formatString(u"%s: editor names %s, not an editor context", levelName.c_str(),
                                      describe(level->editor, objects).c_str()));
    else if (level->editor && level->editor->parent != level)
        errors.push_back(formatString(u"%s: editor is not a child of the level", levelName.c_str()));

    std::map<int32_t, const ZeqBase*> uids;
    for (ZeqBase* object : objects) {
        const UString name = describe(object, objects);
        if (auto* e = dynamic_cast<EditorObject*>(object)) {
            // A negative UID never enters the map, so two objects with -1 are both reported as
            // negative, not as duplicates. Of two objects with UID 12, the later in the list gets
            // the error.
            if (e->editorObjectUID < 0)
                errors.push_back(formatString(u"%s: editorObjectUID is negative", name.c_str()));
            else if (!uids.emplace(e->editorObjectUID, e).second)
                errors.push_back(formatString(u"%s: editorObjectUID is used twice", name.c_str()));
            // An object without a parent fails here too, as null is never put into the set.
            if (!holders.count(e->getParent()))
                errors.push_back(formatString(u"%s: not a direct child of a layer or list, where the search by UID "
                                              u"cannot reach it",
                                              name.c_str()));
        }
        // Serves both the number and the enumeration checks. The entries of enums point into it,
        // so it has to live until the loop is done with them.
        std::unique_ptr<PropertyContainer> properties(object->getProperties());
        checkNumbers(object, properties.get(), name, errors);
        std::vector<std::pair<UString, PropertyEnumBase*>> enums;
        findEnums(properties.get(), UString(), enums);
        for (auto& [path, e] : enums) {
            // The count is one past the highest value: with a count of 3, 0 to 2 pass, while 3 and
            // -1 are errors.
            const int32_t n = e->getNumber();
            if (n < 0 || n >= e->enumCount)
                errors.push_back(
                    formatString(u"%s: %s is %d, not 0 to %d", name.c_str(), path.c_str(), n, e->enumCount - 1));
        }
        if (auto* e = dynamic_cast<EditorObject*>(object)) {
            std::vector<UString> own, ownWarnings;
            // The class reports bare lines, and the object's name is put in front of them here.
            // Its warnings are gathered in any case and dropped when the caller passed no list for
            // them.
            e->checkLevelData(objects, own, ownWarnings);
            for (const UString& line : own)
                errors.push_back(formatString(u"%s: %s", name.c_str(), line.c_str()));
            if (warnings)
                for (const UString& line : ownWarnings)
                    warnings->push_back(formatString(u"%s: %s", name.c_str(), line.c_str()));
        }
        if (auto* t = dynamic_cast<EditorTriggerPoint*>(object)) {
            bool bAny = false;
            for (int32_t i = 0; i < EditorTriggerPoint::SLOT_COUNT; ++i) {
                A99Object* target = t->slot(i);
                // An empty slot is no error, even between used ones; a trigger with no slot in use
                // only earns the warning below.
                if (!target) continue;
                bAny = true;
                if (!target->canSpawn())
                    errors.push_back(formatString(u"%s: pSpawned%d names %s, which spawns nothing", name.c_str(), i,
                                                  describe(target, objects).c_str()));
            }
            if (!bAny && warnings) warnings->push_back(formatString(u"%s: names nothing to spawn", name.c_str()));
        }
    }

    checkCurves(objects, errors, warnings);

    int32_t liveNodes = 0;
    bool bWaveNode = false;
    // A missing list was reported above and is passed over here; the count then stays 0, which
    // adds the rail's own error.
    if (level->cameraRailNodeList) {
        for (ZeqBase* c = level->cameraRailNodeList->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
            auto* node = dynamic_cast<EditorCameraRailNode*>(c);
            // A dead node may stay in the list but does not count: three nodes of which two are
            // dead leave 1 live node, which is too few.
            if (!node || node->bDead) continue;
            ++liveNodes;
            bWaveNode = bWaveNode || node->nodeType == 2;
        }
    }
    // The missing wave node is mentioned only when the rail has enough nodes, and as a warning it
    // does not make load refuse the level.
    if (liveNodes < 2)
        errors.push_back(formatString(u"%s: the rail has %d live nodes, fewer than 2", levelName.c_str(), liveNodes));
    else if (!bWaveNode && warnings)
        warnings->push_back(formatString(u"%s: no rail node starts a wave (nodeType 2)", levelName.c_str()));
    return errors;
}

EditorLevel* LevelFile::load(const uint8_t* bytes, int32_t size, UString& reason)
{
    ObjectPacket packet(PACKET_OBJECTS | PACKET_FILEFORM, bytes, size);
    packet.bFromFile = true;
    ZeqBase* root = readGraph(packet, reason);
    if (!root) return nullptr;
    // The full list is needed besides the root: check numbers the objects by it, and a rejected
    // read is deleted through it.
    const std::vector<ZeqBase*> objects = packet.getReadObjects();
    // Called without a warning list, so warnings neither stop the load nor show up in the reason.
    std::vector<UString> errors = check(root, objects);
    if (!errors.empty()) {
        reason = errors.front();
        discardObjects(objects);
        return nullptr;
    }
    // Left until the checks have passed, so that the post-load steps do not run on a level that is
    // about to be discarded.
    packet.postReplicateAll();
    // check reports an error for any root that is not an EditorLevel, so a static cast is enough
    // here.
    return static_cast<EditorLevel*>(root);
}
