// The shell's fixed-size records (configuration with high scores, profiles) as checked blobs in
// the data folder. Writes go through a temporary file and a rename, so a crash in the middle of
// a save leaves the previous file whole. The blob's digest catches accidents only.
#pragma once

#include "engine/core/text/UString.h"

#include <cstdint>
#include <vector>

// The folder and the file name joined with exactly one "/".
UString joinDataPath(const UString& folder, const UString& fileName);

// Reads the blob `fileName` in `folder`, sealed under that name and the program's version. True
// only when it is valid and holds exactly `size` bytes, which are then in `bytes`. A missing file
// says nothing; one that is not a regular file of ours is reported, and one that is damaged is
// kept aside and reported (see UserDataFile.h), `what` naming its contents in the messages.
bool loadUserDataBlob(const UString& folder, const UString& fileName, int32_t size, std::vector<uint8_t>& bytes,
                      const UString& what);

// Seals and writes the bytes; false (logged) when nothing could be written.
bool saveUserDataBlob(const UString& folder, const UString& fileName, const void* data, int32_t size);
