// The start-up splash screens.
#include "game/frontend/startup/SplashScreens.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/effects/Particle.h"
#include "engine/media/graphics/Context.h"
#include "game/shell/ResourceLookup.h"

namespace
{

// Both kinds of splash: seconds and colours.
constexpr uint32_t SPLASH_CLEAR = 0xff000000u;
constexpr double LOGO_SPLASH_LIFETIME = 3.5;
constexpr double LOGO_LIFETIME = 2.5;
constexpr double SPLASH_SCREEN_LIFETIME = 3.0;
constexpr double SPLASH_PICTURE_LIFETIME = 2.0;
constexpr double FADE_IN = 0.25;
constexpr double FADE_OUT = 0.5;
// Where the maker's and the channel's logos stand when both are shown, in screen units.
constexpr float TWO_LOGOS_X = 150.0f;

Context* splashScreen(double lifetime)
{
    auto* screen = new Context();
    screen->bDeleteWhenDone = true;
    screen->bCloseOnInput = true;
    screen->bShowPointer = false;
    screen->lifetime = lifetime;
    screen->clearColour = SPLASH_CLEAR;
    return screen;
}

FadingSprite* splashPicture(Skin* skin, double lifetime, const V3& at)
{
    auto* sprite = new FadingSprite();
    sprite->setSkin(skin);
    sprite->delay = 0.0;
    sprite->lifetime = lifetime;
    sprite->fadeIn = FADE_IN;
    sprite->fadeOut = FADE_OUT;
    sprite->setPosition(at);
    return sprite;
}

} // namespace

Context* buildLogoSplashContext()
{
    Context* screen = splashScreen(LOGO_SPLASH_LIFETIME);
    FadingSprite* maker = splashPicture(findOptionalSkin(u"velmorans:0"), LOGO_LIFETIME, V3());
    // Aspect-corrected, so that the logo keeps its shape on any screen.
    maker->scaleMode = 1;
    maker->updateXform();
    screen->addChild(maker);
    // The channel's logo is optional content: its absence is not worth a log line.
    const bool bChannel = zeq && zeq->pResourceManager && zeq->pResourceManager->find(false, u"channelLogo");
    if (!bChannel) return screen;
    maker->setPosition(V3(-TWO_LOGOS_X, 0.0f, 0.0f));
    screen->addChild(splashPicture(findOptionalSkin(u"channelLogo:0"), LOGO_LIFETIME, V3(TWO_LOGOS_X, 0.0f, 0.0f)));
    return screen;
}

Context* buildSplashLogoScreen(Skin* picture)
{
    Context* screen = splashScreen(SPLASH_SCREEN_LIFETIME);
    screen->addChild(splashPicture(picture, SPLASH_PICTURE_LIFETIME, V3()));
    return screen;
}
