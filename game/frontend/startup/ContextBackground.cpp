// The menus' starfield backdrop.
#include "game/frontend/startup/ContextBackground.h"

#include "engine/media/animation/Camera.h"
#include "game/shell/Starfield.h"

ContextBackground::ContextBackground()
{
    addChild(new Starfield(false));
}

void ContextBackground::tickContents(double time, double dt)
{
    ContextBlender::tickContents(time, dt);
    BlenderCamera* camera = getBlenderCamera();
    camera->baseEye.y += CAMERA_RISE * float(dt);
}
