// The level file's checks of curves, curve skins and curve families.
#include "game/level/curves/CurveCheck.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyPointer.h"
#include "game/level/curves/EditorBezierOffsetter.h"
#include "game/level/curves/EditorBezierSegment.h"
#include "game/level/curves/EditorBezierSkin.h"
#include "game/level/model/LevelFile.h"

#include <algorithm>
#include <memory>

namespace
{

// Every reference to another object among an object's properties, with its path.
void findReferences(PropertyContainer* container, const UString& prefix, std::vector<std::pair<UString, ZeqBase*>>& out)
{
    for (ChildIterator it(container); !it.bDone; it.next()) {
        auto* property = it.get<Property>();
        // Nested names are joined with dots, so a property "b" in a group "a" is reported as
        // "a.b", while a top-level one keeps its bare name.
        const UString path = prefix.empty() ? property->name : prefix + u"." + property->name;
        if (auto* pointer = dynamic_cast<PropertyPointer*>(property)) {
            // Resource pointers are left out, since they don't name objects of the level, and so
            // are null pointers. The targets in the list can therefore be used without a null
            // test.
            if (!(pointer->flags & PROP_RESOURCE) && pointer->getPointer())
                out.emplace_back(path, pointer->getPointer());
        } else if (auto* group = dynamic_cast<PropertyContainer*>(property)) {
            findReferences(group, path, out);
        }
    }
}

// The vertices a member of the curve has: a family's members have as many as its shorter curve.
int32_t usableVertices(const EditorBezierPath* path)
{
    if (auto* family = dynamic_cast<const EditorBezierOffsetter*>(path)) {
        // A family that lacks a curve has no usable members; the 0 makes checkCurves report
        // whatever refers to it.
        if (!family->path1() || !family->path2()) return 0;
        return std::min(family->path1()->vertexCount(), family->path2()->vertexCount());
    }
    return path->vertexCount();
}

// Adds errors, not notes, for entries of the wrong type in the two lists and for segments that
// lack an end. It goes on after each finding, so one run reports them all.
void checkRecords(EditorBezierPath* path, const std::vector<ZeqBase*>& objects, std::vector<UString>& errors)
{
    const UString name = LevelFile::describe(path, objects);
    for (ZeqBase* c = path->vertices.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        if (!dynamic_cast<EditorBezierVertex*>(c))
            errors.push_back(formatString(u"%s: vertices holds %s, not a vertex", name.c_str(),
                                          LevelFile::describe(c, objects).c_str()));
    for (ZeqBase* c = path->segments.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
        auto* segment = dynamic_cast<EditorBezierSegment*>(c);
        // The type is tested first because the branch after it calls methods on the segment. When
        // both ends are missing, only v1 is named.
        if (!segment)
            errors.push_back(formatString(u"%s: segments holds %s, not a segment", name.c_str(),
                                          LevelFile::describe(c, objects).c_str()));
        else if (!segment->start() || !segment->end())
            errors.push_back(formatString(u"%s: segments holds %s, which names no vertex at %s", name.c_str(),
                                          LevelFile::describe(c, objects).c_str(), segment->start() ? u"v2" : u"v1"));
    }
}

} // namespace

// Broken curve records go to errors; settings and links that merely yield less than expected go to
// the notes, which a caller can decline by passing null. Both lists are appended to, not cleared.
void checkCurves(const std::vector<ZeqBase*>& objects, std::vector<UString>& errors, std::vector<UString>* warnings)
{
    std::vector<UString> ignored;
    // With no list given, the notes go to a local vector that is thrown away, so the code below
    // needs no null tests.
    std::vector<UString>& notes = warnings ? *warnings : ignored;
    for (ZeqBase* object : objects) {
        if (auto* path = dynamic_cast<EditorBezierPath*>(object)) checkRecords(path, objects, errors);
        auto* placement = dynamic_cast<EditorObject*>(object);
        // The cast serves as a filter: the remaining checks are for placed objects only, while the
        // records of a curve were already checked above.
        if (!placement) continue;
        const UString name = LevelFile::describe(object, objects);
        // Both limits are allowed values. The note gives the default that takes the place of a
        // value outside them.
        if (auto* skin = dynamic_cast<EditorBezierSkin*>(object);
            skin && (skin->deformSegments < EditorBezierSkin::MIN_DEFORM_SEGMENTS ||
                     skin->deformSegments > EditorBezierSkin::MAX_DEFORM_SEGMENTS))
            notes.push_back(formatString(u"%s: deformSegments is %d, not %d to %d; the strip takes %d", name.c_str(),
                                         skin->deformSegments, EditorBezierSkin::MIN_DEFORM_SEGMENTS,
                                         EditorBezierSkin::MAX_DEFORM_SEGMENTS,
                                         EditorBezierSkin::DEFAULT_DEFORM_SEGMENTS));
        auto* family = dynamic_cast<EditorBezierOffsetter*>(object);
        if (family) {
            // When both curves are missing the note names pBezier1 only. This test also has to
            // come before the comparison, which reads both curves.
            if (!family->path1() || !family->path2()) {
                notes.push_back(formatString(u"%s: %s is not set; the family gives no curve", name.c_str(),
                                             family->path1() ? u"pBezier2" : u"pBezier1"));
            } else if (family->path1()->vertexCount() != family->path2()->vertexCount()) {
                const int32_t n1 = family->path1()->vertexCount(), n2 = family->path2()->vertexCount();
                // With 6 and 4 vertices the note says that the family follows the first 4, the
                // same minimum that usableVertices returns.
                notes.push_back(formatString(u"%s: pBezier1 has %d vertices, pBezier2 %d; the family follows the "
                                             u"first %d",
                                             name.c_str(), n1, n2, std::min(n1, n2)));
            }
        }
        // The unique_ptr frees the property container at the end of each round. The references
        // hold copies of the paths and pointers to the targets, not to the properties.
        std::unique_ptr<PropertyContainer> properties(object->getProperties());
        std::vector<std::pair<UString, ZeqBase*>> references;
        findReferences(properties.get(), UString(), references);
        for (auto& [path, target] : references) {
            // References to anything but a curve give null here and are skipped.
            auto* curve = dynamic_cast<EditorBezierPath*>(target);
            // A family's own two curves are judged above, as the family.
            if (!curve || (family && (path == u"pBezier1" || path == u"pBezier2"))) continue;
            // For a family this is the count of its shorter curve, so an object that names a
            // family of 5 and 1 vertices is reported with 1.
            const int32_t n = usableVertices(curve);
            if (n < 2)
                notes.push_back(formatString(u"%s: %s names %s, whose vertex count %d is below 2", name.c_str(),
                                             path.c_str(), LevelFile::describe(curve, objects).c_str(), n));
        }
    }
}
