// Grid formation placements: the record, the spawn of the runtime grid and the preview.
#include "game/level/placements/EditorGrid.h"

#include "engine/core/object/NetRoleBase.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyBool.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyDouble.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/EditorLevelDebug.h"
#include "game/level/model/LevelEditing.h"
#include "game/session/GameController.h"

#include <algorithm>

// Turns a lattice's stored settings into a runtime GridFormation when the placement fires, and
// into a preview of lines and knots while a level is edited or debugged. Both start from the
// values struct, whose fields addPropertiesTo ties to the record. publishSettings copies that
// struct into a level's editorGrids under editorObjectUID, which has to happen before a new
// formation is given the UID. For the preview, updatePreview shapes the knots in previewMesh,
// buildPreviewLines reads them back through the placement's transform, and render draws them.
ZEQ_REGISTER_CLASS_ID(EditorGrid, EditorEnemy, 0x5892d74d);

namespace
{

// A corner's pair of wave factors as a container of "x" and "y".
void addCorner(float* xy, PropertyContainer* container, const UChar* name)
{
    // xy must point at two neighbouring floats, the x factor first; the callers step through
    // waveIntensity two at a time.
    auto* group = new PropertyContainer(name, 0);
    group->addChild(new PropertyFloat(u"x", PROP_HALF, xy[0]));
    group->addChild(new PropertyFloat(u"y", PROP_HALF, xy[1]));
    container->addChild(group);
}

// The two ends of a line share their low 24 bits and differ only in the top byte, so only that
// component changes along the line.
constexpr uint32_t LINE_START_COLOUR = 0x00ffffffu;
constexpr uint32_t LINE_END_COLOUR = 0x40ffffffu;
constexpr uint32_t KNOT_COLOUR = 0xffffffffu;

} // namespace

EditorGrid::EditorGrid()
{
    pSkin = editorIcon(u"editor_icons:9");
}

void EditorGrid::addPropertiesTo(PropertyContainer* container)
{
    EditorEnemy::addPropertiesTo(container);
    EditorGridSettings& v = values;
    PropertyContainer::addInt(v.knotsX, container, u"knotsX");
    PropertyContainer::addInt(v.knotsY, container, u"knotsY");
    PropertyContainer::addFloat(v.gridWidth, container, u"gridWidth");
    PropertyContainer::addFloat(v.gridHeight, container, u"gridHeight");
    PropertyContainer::addBool(v.bColumnMajorHeadings, container, u"bColumnMajorHeadings");
    PropertyContainer::addBool(v.bInvertHeadings, container, u"bInvertHeadings");
    PropertyContainer::addBool(v.bRadialGrid, container, u"bRadialGrid");
    PropertyContainer::addFloat(v.radialGridRadiusInner, container, u"radialGridRadiusInner");
    PropertyContainer::addFloat(v.radialGridRadiusOuter, container, u"radialGridRadiusOuter");

    PropertyContainer::addBool(v.bWaveEnabled, container, u"postEffectWaveLocal_bEnable");
    PropertyContainer::addHalfDouble(v.waveTimeFactor, container, u"postEffectWaveLocal_timeFactor");
    PropertyContainer::addHalfFloat(v.wavePhase, container, u"postEffectWaveLocal_phase");
    PropertyContainer::addHalfFloat(v.waveAmplitude, container, u"postEffectWaveLocal_amplitude");
    PropertyContainer::addHalfFloat(v.waveCycles1, container, u"postEffectWaveLocal_cycles1");
    PropertyContainer::addHalfFloat(v.waveCycles2, container, u"postEffectWaveLocal_cycles2");
    // The corners take the pairs at 0, 2, 4 and 6, the same order in which updatePreview hands the
    // eight factors to applyWave.
    addCorner(v.waveIntensity + 0, container, u"postEffectWaveLocal_intensityTL");
    addCorner(v.waveIntensity + 2, container, u"postEffectWaveLocal_intensityTR");
    addCorner(v.waveIntensity + 4, container, u"postEffectWaveLocal_intensityBL");
    addCorner(v.waveIntensity + 6, container, u"postEffectWaveLocal_intensityBR");

    PropertyContainer::addBool(v.bRippleEnabled, container, u"postEffectRippleLocal_bEnable");
    PropertyContainer::addHalfDouble(v.rippleTimeFactor, container, u"postEffectRippleLocal_timeFactor");
    PropertyContainer::addVector2(v.rippleCenter, container, u"postEffectRippleLocal_center");
    PropertyContainer::addHalfFloat(v.ripplePhase, container, u"postEffectRippleLocal_phase");
    PropertyContainer::addHalfFloat(v.rippleAmplitude, container, u"postEffectRippleLocal_amplitude");
    PropertyContainer::addHalfFloat(v.rippleWaveLength, container, u"postEffectRippleLocal_waveLength");
    PropertyContainer::addHalfFloat(v.rippleDecayDistance, container, u"postEffectRippleLocal_decayDistance");
    PropertyContainer::addBool(v.bRipplePositiveOnly, container, u"postEffectRippleLocal_bPositiveOnly");

    PropertyContainer::addBool(v.bOffCenterEnabled, container, u"thicknessOffCenter_bEnable");
    PropertyContainer::addHalfFloat(v.offCenterFactor, container, u"thicknessOffCenter_factor");

    PropertyContainer::addBool(v.bThicknessBulgeEnabled, container, u"thicknessBulge_bEnable");
    PropertyContainer::addHalfFloat(v.thicknessLeftValue, container, u"thicknessBulge_leftValue");
    PropertyContainer::addHalfFloat(v.thicknessRightValue, container, u"thicknessBulge_rightValue");
    PropertyContainer::addHalfFloat(v.thicknessSineAmplitude, container, u"thicknessBulge_sineAmplitude");

    PropertyContainer::addHalfFloat(v.deformBezierAlignment, container, u"deformBezierAlignment");
}

void EditorGrid::checkLevelData(const std::vector<ZeqBase*>& objects, std::vector<UString>& errors,
                                std::vector<UString>& warnings) const
{
    EditorEnemy::checkLevelData(objects, errors, warnings);
    const int32_t counts[2] = {values.knotsX, values.knotsY};
    const UChar* const names[2] = {u"knotsX", u"knotsY"};
    for (int i = 0; i < 2; ++i) {
        // Too many knots is an error but too few only a warning, since a low count is simply
        // raised. With limits of 2 and 64, a count of 65 is refused, 1 is reported as counting as
        // 2, and both 2 and 64 pass without a message.
        if (counts[i] > MAX_KNOTS)
            errors.push_back(formatString(u"%s is %d, above %d", names[i], counts[i], MAX_KNOTS));
        else if (counts[i] < MIN_KNOTS)
            warnings.push_back(formatString(u"%s is %d, which counts as %d", names[i], counts[i], MIN_KNOTS));
    }
}

// ---- Spawning ----

ZeqBase* EditorGrid::getSpawnedObjectList()
{
    // Null when no game controller exists.
    GameController* gc = GameController::current();
    return gc ? gc->enemyBackLayer : nullptr;
}

void EditorGrid::publishSettings() const
{
    // The level that holds the placement; one not (yet) in a level files them in the controller's.
    LevelView* level = nullptr;
    // Walks up from the direct parent and stops at the first EditorLevel, so the nearest enclosing
    // level wins. The cast yields null for other links, which keeps the loop going. The const_cast
    // is needed because this method is const while the level found is written to.
    for (const BasicLink* p = parent; p && !level; p = p->parent)
        level = dynamic_cast<EditorLevel*>(const_cast<BasicLink*>(p));
    if (!level) {
        GameController* gc = GameController::current();
        level = gc ? gc->currentLevel : nullptr;
    }
    // The struct is copied and replaces an earlier entry for the same UID, so a later change to
    // values reaches the level only through another call. With neither an enclosing level nor a
    // current one, nothing is filed.
    if (level) level->editorGrids[editorObjectUID] = values;
}

Enemy* EditorGrid::spawnInGameEnemyPartial(int32_t& spawnSequence)
{
    // createConstructed leaves the grid unrecorded, so its settings can be in place before
    // runtime_addSpawnedObject records it.
    auto* grid = createConstructed<GridFormation>([](GridFormation* g) { g->construct(); });
    // Every peer runs this, so every peer's level holds the same settings when its copy runs.
    publishSettings();
    // Only the UID is passed, so the entry filed just above is what the grid finds its settings
    // by.
    grid->setupFromEditor(editorObjectUID);
    runtime_addSpawnedObject(spawnSequence, grid);
    return grid;
}

// ---- The preview ----

void EditorGrid::updatePreview()
{
    // The clamp writes back into values, not into a local copy: a knotsX of 1 becomes 2 and one of
    // 100 becomes 64, and a later publishSettings files the clamped counts.
    values.knotsX = std::clamp(values.knotsX, MIN_KNOTS, MAX_KNOTS);
    values.knotsY = std::clamp(values.knotsY, MIN_KNOTS, MAX_KNOTS);
    const EditorGridSettings& v = values;
    previewMesh.init(v.knotsX, v.knotsY);
    previewMesh.setPlainSize(v.gridWidth, v.gridHeight);
    // Thickness starts at 1 throughout, then takes the bulge profile, and the off-centre factors
    // multiply whatever that profile left.
    previewMesh.setUniformThickness(1.0f);
    if (v.bThicknessBulgeEnabled)
        previewMesh.applyThicknessProfile(v.thicknessLeftValue, v.thicknessRightValue, v.thicknessSineAmplitude);
    if (v.bOffCenterEnabled) {
        // Maps a factor of -1 to 1 onto 0 to 1, so the top is scaled by 1 - factor and the bottom
        // by 1 + factor, which add up to 2. A factor of 0 changes nothing; 0.5 gives t = 0.75,
        // halving the top and scaling the bottom by 1.5; 1 brings the top to 0 and doubles the
        // bottom.
        const float t = (v.offCenterFactor + 1.0f) * 0.5f;
        for (float& top : previewMesh.thicknessTop)
            top *= 2.0f - 2.0f * t;
        for (float& bottom : previewMesh.thicknessBottom)
            bottom *= 2.0f * t;
    }
    // The ring is laid out from its two radii alone; gridWidth and gridHeight then reach the mesh
    // only through setPlainSize above.
    if (v.bRadialGrid)
        previewMesh.layoutRing(v.radialGridRadiusInner, v.radialGridRadiusOuter);
    else
        previewMesh.layoutStraight(v.gridWidth, v.gridHeight);
    // The wave and then the ripple deform knots that the layout has placed, so both must follow
    // it.
    if (v.bWaveEnabled) {
        const float* i = v.waveIntensity;
        previewMesh.applyWave(previewWavePhase, v.waveAmplitude, v.waveCycles1, v.waveCycles2, i[0], i[1], i[2], i[3],
                              i[4], i[5], i[6], i[7]);
    }
    if (v.bRippleEnabled) {
        // As the runtime grid: a decay distance that is not above 0 is no decay at all (0 would
        // give the knot on the centre no place).
        const float decay = v.rippleDecayDistance > 0.0f ? v.rippleDecayDistance : -1.0f;
        previewMesh.applyRipple(previewRipplePhase, v.rippleAmplitude, V3(v.rippleCenter.x, v.rippleCenter.y, 0.0f),
                                v.rippleWaveLength, decay, v.bRipplePositiveOnly);
    }
    previewMesh.updateVertexBuffer();
}

V3 EditorGrid::getPreviewKnot(int32_t column, int32_t row)
{
    const int columns = previewMesh._knotsX, rows = previewMesh._knotsY;
    // A mesh without at least two knots each way has none worth reading, so the answer is the
    // placement's own local origin in the level.
    if (columns < MIN_KNOTS || rows < MIN_KNOTS) return local2world(V3());
    // With 8 columns, an index of -3 reads column 0 and one of 8 reads column 7; buildPreviewLines
    // relies on this at the far edges.
    const Vertex& k = previewMesh.knot(std::clamp<int>(column, 0, columns - 1), std::clamp<int>(row, 0, rows - 1));
    const V3& hotspot = previewMesh.origin;
    // Subtracting the mesh's origin makes that point, not the mesh's zero, land on the placement's
    // position.
    return local2world(V3(k.x - hotspot.x, k.y - hotspot.y, k.z - hotspot.z));
}

void EditorGrid::buildPreviewLines(std::vector<Vertex>& lines, std::vector<Vertex>& points)
{
    lines.clear();
    points.clear();
    const int columns = previewMesh._knotsX, rows = previewMesh._knotsY;
    // Both lists stay empty here, which render takes as nothing to draw.
    if (columns < MIN_KNOTS || rows < MIN_KNOTS) return;
    auto at = [this](int c, int r, uint32_t colour) {
        const V3 p = getPreviewKnot(c, r);
        return Vertex{p.x, p.y, p.z, colour, 0.0f, 0.0f};
    };
    // Each knot adds a line to the next column and one to the next row, so a 3 by 2 grid gives 24
    // line vertices and 6 points. On the last column or row the neighbour is clamped to the knot
    // itself and the line has no length, which keeps the count at four vertices a knot.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            lines.push_back(at(c, r, LINE_START_COLOUR));
            lines.push_back(at(c + 1, r, LINE_END_COLOUR));
            lines.push_back(at(c, r, LINE_START_COLOUR));
            lines.push_back(at(c, r + 1, LINE_END_COLOUR));
            points.push_back(at(c, r, KNOT_COLOUR));
        }
    }
}

void EditorGrid::tick(double time, double dt)
{
    EditorEnemy::tick(time, dt);
    // The phases are copied and not advanced by dt, so the preview does not travel; updatePreview
    // uses them when it next rebuilds the mesh.
    previewWavePhase = values.wavePhase;
    previewRipplePhase = values.ripplePhase;
}

void EditorGrid::netPostReplicate()
{
    EditorEnemy::netPostReplicate();
    // The preview goes first because it may clamp the knot counts, and the settings filed
    // afterwards then hold the clamped ones.
    updatePreview();
    publishSettings();
}

void EditorGrid::refresh()
{
    updateXform();
    // Keeps the order used after replication: clamp, then file.
    updatePreview();
    publishSettings();
}

void EditorGrid::render()
{
    EditorEnemy::render();
    // Either the debug view or an editing session is enough to show the preview.
    if (!levelDebugDrawing() && !LevelEditing::active()) return;
    ZeqGraphics* graphics = zeq ? zeq->pZeqGraphics : nullptr;
    GfxDevice* device = graphics ? graphics->dxDevice : nullptr;
    if (!device) return;
    std::vector<Vertex> lines, points;
    buildPreviewLines(lines, points);
    if (points.empty()) return;
    const int32_t lineCount = static_cast<int32_t>(lines.size());
    const int32_t total = lineCount + static_cast<int32_t>(points.size());
    // The buffer is resized only when the vertex total changes, such as 30 for a 3 by 2 grid,
    // while its contents are rewritten on each draw.
    if (previewLines.numVertices != total) previewLines.setNumVertices(total);
    // Lines fill the front of the buffer and points start at lineCount; the two draw calls below
    // depend on this split.
    std::copy(lines.begin(), lines.end(), previewLines.vertices);
    std::copy(points.begin(), points.end(), previewLines.vertices + lineCount);
    previewLines.upload();
    // In the vertices' own colours, whatever the object drawn before left in the colour stages.
    if (!graphics->bAlphaCapture) {
        device->setTextureStageState(0, GFXTSS_COLOROP, GFXTOP_MODULATE);
        device->setTextureStageState(0, GFXTSS_ALPHAOP, GFXTOP_MODULATE);
    }
    // The vertices are already in level coordinates, so a world transform left by an earlier draw
    // would move them a second time.
    Matrix identity = matrixIdentity();
    device->setTransform(GFXTS_WORLD, &identity);
    // Start and count are given in vertices, not in lines.
    previewLines.draw(nullptr, VertexBuffer::LINE_LIST, 0, lineCount);
    previewLines.draw(nullptr, VertexBuffer::POINT_LIST, lineCount, total - lineCount);
}
