// The data folder: settings, log, crash reports, screenshots, profiles, high scores and saved
// games. It lives in the user's private data home (XDG), under the maker, product and version
// folders, each created with access for the user alone.
#pragma once

#include "engine/core/text/UString.h"

// What the data folder's levels turned out to be, the worst of them.
enum class DataFolderState {
    PRIVATE,   // ours alone and writable
    TIGHTENED, // was open to other users' writes and has been set to 0700
    FOREIGN,   // writable by other users and not ours: the game keeps out of it
    READ_ONLY  // cannot be created or written
};

// "<data home>/Velmoran/KZ5/0.01BETA/": creates each missing level (0700), tightens a level of
// ours that others may write into, and returns the path with its trailing "/". When `state` is
// given it receives what was found.
UString createUserDataFolder(DataFolderState* state = nullptr);
