// Writes 8-bit RGB and RGBA pictures as PNG with libpng. The files carry no time or
// other varying chunk, so the same picture always gives the same bytes. A
// picture is written under a temporary name in the same folder and renamed
// into place once complete: a reader, or another run writing the same folder,
// sees the old file or the whole new one, never a partial picture.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/pixels.h"

namespace platform {

// rgb: width * height packed RGB triples, rows top first. Returns false with *error set
// ("cannot write '<path>': <the system's reason>", e.g. No space left on device) when the file
// cannot be written; nothing is left behind then, and an earlier file at `path` is kept.
bool WriteRgbPng(const std::string& path, const std::uint8_t* rgb, int width, int height, std::string* error);

// rgba: width * height RGBA quadruples (straight alpha), rows top first; fails as WriteRgbPng.
bool WriteRgbaPng(const std::string& path, const std::uint8_t* rgba, int width, int height, std::string* error);

// Expands an R5G6B5 picture to 8-bit RGB by bit replication and writes it.
bool WriteR5G6B5Png(const std::string& path, const PixelView& picture, std::string* error);

}  // namespace platform
