// A level curve that draws an image bent along itself: a strip of columns laid along the curve
// (CurveStripSkin), as thick as the image is high times a scale, thinning towards both ends by the
// bulge, and shared across the curve by the off-centre share. The strip is the object's own skin.
//
// Its record after EditorBezierPath's: "pRefQuad" (the image, by resource name),
// "deformSegments", "bSkinMap1to1", "skinThicknessScale", "skinBulge", "skinOffcenter" and the
// construct call with the image it was last given (by resource name). The strip is made by the object, so "pSkin" is
// not stored.
#pragma once

#include "engine/core/stream/RPC.h"
#include "game/level/curves/EditorBezierPath.h"

class CurveStripSkin;
class Quad;

class EditorBezierSkin;

// The level editor's construct call with the image it picked; the record keeps the image it was
// last given. No peer sends it, so one that arrives is refused.
class RPCEditorBezierSkinConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCEditorBezierSkinConstruct(EditorBezierSkin* skin = nullptr, Quad* image = nullptr);
    void serialize(Packet& packet) override;
    void addArgumentsTo(PropertyContainer* container) override;
    void execute() override;

    Quad* quad;
};

class EditorBezierSkin : public EditorBezierPath
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t DEFAULT_DEFORM_SEGMENTS = 8;
    // The strip's column counts that are taken; others fall back to the default.
    static constexpr int32_t MIN_DEFORM_SEGMENTS = 2;
    static constexpr int32_t MAX_DEFORM_SEGMENTS = 1024;

    EditorBezierSkin();

    // A new strip bound to this curve becomes the skin.
    void netPostReplicate() override;
    // The curve's bounds, then the settings applied to the strip.
    void netPostReplicateTree() override;
    // The curve's length, then the settings applied to the strip.
    void refresh() override;
    void addPropertiesTo(PropertyContainer* container) override;

    // The construct call's body on every peer: the image, then a straight curve as wide as the
    // image, centred on the object.
    void local_construct(Quad* quad);

    CurveStripSkin* strip() const;

    Quad* pRefQuad = nullptr;
    int32_t deformSegments = DEFAULT_DEFORM_SEGMENTS;
    bool bSkinMap1to1 = false;
    float skinThicknessScale = 1.0f;
    float skinBulge = 0.0f;
    float skinOffcenter = 0.5f;
    RPCEditorBezierSkinConstruct constructCall;

private:
    void applySettings();
    bool bLoggedColumns = false;
};
