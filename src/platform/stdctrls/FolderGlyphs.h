// Small pictures shared by the controls that show folders and files: an
// open folder, a closed folder and a page, 16 x 16 with fuchsia as the
// transparent colour.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/TypeInfo.h"
#include "platform/gfx/Bitmap.h"

namespace plat {

KIV_ENUM(TFolderGlyph, fgOpenFolder, fgClosedFolder, fgPage)

std::unique_ptr<TBitmap> MakeFolderGlyph(TFolderGlyph kind);

}  // namespace plat
