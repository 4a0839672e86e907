// The blending context.
#include "engine/media/animation/ContextBlender.h"

#include "engine/media/animation/Camera.h"

// Deletes the base constructor's camera before storing a BlenderCamera in its place, which the
// getter returns by unchecked cast.
ZEQ_REGISTER_CLASS(ContextBlender, Context);

ContextBlender::ContextBlender()
{
    delete camera;
    camera = new BlenderCamera();
}

BlenderCamera* ContextBlender::getBlenderCamera() const
{
    return static_cast<BlenderCamera*>(camera);
}
