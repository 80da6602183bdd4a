// PNG reading and writing of 32-bit surfaces (libpng).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Stream.h"
#include "platform/gfx/Surface.h"

namespace plat {

class TBitmap;

// PNG bytes of a surface (RGB, 8 bits per channel).
std::string EncodePng(const TSurface& surface);
void SavePngToStream(const TSurface& surface, TStream& stream);
void SaveBitmapToPngFile(TBitmap& bitmap, const std::string& fileName);
// Decodes PNG data; `alpha`, when given, receives one alpha byte per pixel.
// Raises EInvalidGraphic for data that is not a readable PNG.
TSurface DecodePng(const uint8_t* data, size_t size, std::vector<uint8_t>* alpha = nullptr);

}  // namespace plat
