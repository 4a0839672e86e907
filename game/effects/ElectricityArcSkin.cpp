// The writhing arc band.
#include "game/effects/ElectricityArcSkin.h"

#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/animation/Easing.h"

#include <algorithm>
#include <cmath>

ElectricityArcSkin::ElectricityArcSkin(int32_t style_, int32_t numKnots_) : style(style_), numKnots(numKnots_)
{
    ZEQ_ASSERT_TEXT(numKnots <= MAXKNOTS, "numKnots<=MAXKNOTS");
    // At least two knots keep the divisor numKnots − 1 above zero in envelope, resetKnots and
    // setLength.
    numKnots = std::max(numKnots, 2);
    // Knot k owns vertices 2k (top) and 2k + 1 (bottom); every loop below relies on this pairing.
    vertexBuffer.setNumVertices(2 * numKnots);
}

float ElectricityArcSkin::envelope(int k) const
{
    float t = static_cast<float>(k) / static_cast<float>(numKnots - 1);
    return std::sin(PI_FLOAT * t);
}

void ElectricityArcSkin::setSourceSkin(Quad* quad)
{
    ZEQ_ASSERT(quad != nullptr && quad->texture != nullptr);
    source = quad;
    texture = quad->texture;
    resetKnots();
    setSourceRect(quad->sourceRect);
    height = quad->height;
}

void ElectricityArcSkin::fitSizeToTexture()
{
    resetKnots();
}

void ElectricityArcSkin::resetKnots()
{
    for (int k = 0; k < numKnots; ++k) {
        Vertex& top = vertexBuffer.vertices[2 * k];
        Vertex& bottom = vertexBuffer.vertices[2 * k + 1];
        top = Vertex{-1.0f, -1.0f, 0.0f, 0xFFFFFFFFu, -1.0f, uv.vTop};
        bottom = Vertex{-1.0f, -1.0f, 0.0f, 0xFFFFFFFFu, -1.0f, uv.vBottom};
        float t = static_cast<float>(k) / static_cast<float>(numKnots - 1);
        if (style == ARC_RANDOM) {
            phase[k] = gameRandom.getF() * TWO_PI_FLOAT;
            // One to four turns a second, with the sign drawn separately so that neighbouring
            // knots may turn opposite ways.
            float rate = TWO_PI_FLOAT + 3.0f * TWO_PI_FLOAT * gameRandom.getF();
            phaseRate[k] = gameRandom.getF() < 0.5f ? -rate : rate;
        } else if (style == ARC_ROTATING) {
            phase[k] = TWO_PI_FLOAT * t;
            phaseRate[k] = 2.0f * TWO_PI_FLOAT;
        }
    }
}

void ElectricityArcSkin::setLength(float length, float amplitudeFactor, float sagFactor)
{
    float l = std::max(length, 0.0f);
    width = l;
    float sourceWidth = source && source->width > 0.0f ? source->width : l;
    // The u range grows with the length: a source 256 wide with u from 0 to 1 gives uEnd = 2 at
    // length 512. Without a usable source width the image is stretched once over the whole band.
    float uEnd = sourceWidth > 0.0f ? uv.uLeft + (l / sourceWidth) * (uv.uRight - uv.uLeft) : uv.uLeft;
    float n = static_cast<float>(numKnots);
    for (int k = 0; k < numKnots; ++k) {
        float t = static_cast<float>(k) / (n - 1.0f);
        float s = envelope(k);
        // A band of length 320 with 16 knots moves its middle by about 20 units at factor 1. The
        // random style then keeps between an eighth and a quarter of that, drawn anew on each
        // call.
        float a = (l / n) * s * amplitudeFactor;
        if (style == ARC_RANDOM) a *= 0.125f + 0.125f * gameRandom.getF();
        if (style == ARC_FLAT) a = 0.0f;
        amplitude[k] = a;
        knotX[k] = l / 2.0f + (-l / 2.0f - l / 2.0f) * t;
        baseY[k] = -s * l * 0.125f * sagFactor;
        knotU[k] = uEnd + (uv.uLeft - uEnd) * t;
        Vertex* v = &vertexBuffer.vertices[2 * k];
        // Only x and u are written here. The sag and amplitude reach the vertices, and the buffer
        // is uploaded, at the next tick.
        v[0].x = v[1].x = knotX[k];
        v[0].u = v[1].u = knotU[k];
    }
}

void ElectricityArcSkin::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    for (int k = 0; k < numKnots; ++k) {
        phase[k] = static_cast<float>(static_cast<double>(phase[k]) + static_cast<double>(phaseRate[k]) * dt);
        Vertex* v = &vertexBuffer.vertices[2 * k];
        // Moving x as well as y makes a circle, and only the random style does so; rotating knots
        // just swing up and down.
        if (style == ARC_RANDOM) v[0].x = v[1].x = knotX[k] + std::cos(phase[k]) * amplitude[k];
        float s = envelope(k);
        // Half the band's thickness at this knot. With height 32, heightScale 1 and taper 0.5 it
        // is 8 at the ends and 16 in the middle; taper 0 gives an even band and taper 1 pinches
        // the ends shut.
        float c = (height / 2.0f) * heightScale * (1.0f - taper + taper * s);
        float y = baseY[k] + std::sin(phase[k]) * amplitude[k];
        v[0].y = y + c;
        v[1].y = y - c;
        v[0].u = v[1].u = knotU[k] + uScroll;
    }
    vertexBuffer.upload();
}
