// Videos, and photos in formats other than PNG and JPEG, are decoded by a plugin of the reader's
// own (ostrivan-read-media.so), loaded the first time such a file comes: it links OpenCV's video
// and image-codec modules and, through them, FFmpeg, GDAL and some two hundred other libraries,
// which a photo never needs and which would otherwise take most of a photo's reading time just to
// load.
#pragma once

#include <string>

#include "reader/picture_source.h"

namespace reader {

// The plugin's one entry point, looked up by this name: reads every picture of the file at
// `path` into `sink` (a video's frames with `video` set) and fills `result` as ReadPictures does.
// Never throws.
using ReadMediaFunction = void(const char* path, const PictureSink* sink, SourceResult* result);
inline constexpr const char* kReadMediaSymbol = "ostrivan_read_media";

// Reads the file through the plugin, loading it on first use. When the plugin cannot be found or
// loaded, the result's error says so and where it was looked for.
SourceResult ReadMedia(const std::string& path, const PictureSink& sink);

}  // namespace reader
