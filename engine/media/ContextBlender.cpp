// The blending context.
#include "engine/media/ContextBlender.h"

#include "engine/media/Camera.h"

// Swaps the default camera for a BlenderCamera; the getter's unchecked cast relies on the camera
// keeping that type.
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
