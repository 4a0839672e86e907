// The images of the manifest's texture lines.
#pragma once

#include "ContentImage.h"

#include "tools/common/Manifest.h"

#include <string>

// Fills the image (name, size, sheet, drawing) from a texture line whose family kz5content
// draws; false with `error` for an unknown family or frames that do not fit the image. The image
// refers to the entry, which must outlive it.
bool imageFromManifest(const ManifestEntry& entry, ContentImage& image, std::string& error);
