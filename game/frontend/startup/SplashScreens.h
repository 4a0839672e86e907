// The screens shown once at start-up before the intro: the maker's logo splash (with the
// channel's logo beside it when the content has one) and the optional branding splash screens,
// each a plain screen on black that fades its picture in and out, ends after its lifetime or when
// skipped (fire key, pointer press, Escape) and is deleted.
#pragma once

class Context;
class Skin;

// The maker's logo splash.
Context* buildLogoSplashContext();
// A branding splash screen showing the picture.
Context* buildSplashLogoScreen(Skin* picture);
