// A context whose camera glides between key cameras and can shake: the game's screens with a
// moving view derive from it. Its camera is a BlenderCamera; the keys are the camera's children.
#pragma once

#include "engine/media/graphics/Context.h"

class BlenderCamera;

class ContextBlender : public Context
{
    ZEQ_DECLARE_CLASS();

public:
    // A context whose default camera is replaced by a blending one.
    ContextBlender();

    BlenderCamera* getBlenderCamera() const;
};
