// What is checked of a file before any decoder sees it: that it can be read to its end without
// waiting (a regular file, not a FIFO or a device), that a file named as a photo holds one, and
// that a photo's size, read from its header, is within the pixel limit, so a small file that
// claims a huge picture is refused instead of taking gigabytes and minutes to decode.
#pragma once

#include <cstdint>
#include <string>

namespace reader {

// The largest photo read, in pixels: 100 megapixels, above any camera's photo (a 50-megapixel
// photo is 8192 x 6144), so a picture larger than that is taken as damaged or hostile.
inline constexpr std::uint64_t kMaxPicturePixels = 100'000'000;

// Empty when the file may be handed to the decoders; otherwise why not, as a reason that follows
// the file's name ("is not a regular file ...").
std::string CheckPictureFile(const std::string& path);

}  // namespace reader
