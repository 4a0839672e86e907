// The data folder: settings, log, crash reports, screenshots, profiles, high scores and saved
// games. It lives in the user's private data home (XDG), under the maker, product and version
// folders, each created with access for the user alone.
#pragma once

#include "engine/core/text/UString.h"

// "<data home>/Velmoran/KZ5/0.01BETA/": creates each missing level and returns the path with
// its trailing "/". Existing folders are left as they are.
UString createUserDataFolder();
