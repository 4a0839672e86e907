// The marks of a lightning strike along one path: the warning beam, whose stripes crawl along the
// path for a second before the bolt, and the electro beam, the crackling bolt itself, which fades
// out within a second.
#pragma once

#include "engine/media/graphics/Renderable.h"

class MeshPath;
class MeshSkin;

class WarningBeam : public Renderable
{
public:
    explicit WarningBeam(const MeshPath& path);

    void tick(double time, double dt) override;
    MeshSkin* mesh() const;

    double elapsed = 0.0;
    float tileLength;
};

class ElectroBeam : public Renderable
{
public:
    explicit ElectroBeam(const MeshPath& path);

    // The alpha byte at a time in state: 255 - 255 s^2.
    static uint8_t alphaAt(double s);

    void tick(double time, double dt) override;
    MeshSkin* mesh() const;
};
