// The headless switch: KZ5_HEADLESS=1 in the environment runs the program without a display
// or sound card (SDL's offscreen video driver on Mesa, OpenAL's null output), treats the
// window as focused, and prints fatal errors to stderr instead of opening a message box.
#pragma once

namespace platform
{
bool isHeadless();
// Sets the SDL and OpenAL environment for a headless run; called before either starts.
void applyHeadlessEnvironment();
} // namespace platform
