// Videos, and photos in formats other than PNG and JPEG, are decoded by two plugins of the
// reader's own, each loaded the first time a file needs it, since what they link would otherwise
// take most of a photo's reading time just to load:
// - ostrivan-read-media.so decodes videos with FFmpeg (libavformat, libavcodec, libswscale);
// - ostrivan-read-images.so decodes the other photo formats (BMP, TIFF, PPM, WebP...) with
//   OpenCV's image codecs, which bring GDAL and some hundred more libraries a video never needs.
#pragma once

#include <string>

#include "reader/live/live_source.h"
#include "reader/picture_source.h"

namespace reader {

// Each plugin's one entry point, looked up by this name: reads every picture of the file at
// `path` into `sink` (a video's frames with `video` set) and fills `result` as ReadPictures does,
// returning true; returns false, having read nothing, when the file is not in a format the plugin
// takes. The video plugin leaves still-picture formats to the image plugin unless `everyFormat`.
// Never throws.
using ReadMediaFunction = bool(const char* path, bool everyFormat, const PictureSink* sink, SourceResult* result);
inline constexpr const char* kReadMediaSymbol = "ostrivan_read_media";

// The video plugin's second entry point, looked up by this name: reads a live source as
// ReadLiveSource does. Never throws.
using ReadLiveFunction = void(const LiveRequest* request, const LiveCalls* calls, LiveCounters* counters,
                              LiveResult* result);
inline constexpr const char* kReadLiveSymbol = "ostrivan_read_live";

// Reads the file through the plugins, loading each on first use: a video through the video
// plugin; a still picture through the image plugin; a still picture in a format only FFmpeg knows
// (GIF, PCX, SGI...) through the video plugin after all, as a video of its frames. When a plugin
// cannot be found or loaded, the result's error says so and where it was looked for.
SourceResult ReadMedia(const std::string& path, const PictureSink& sink);

// Reads a live source through the video plugin (loaded here if it was not yet); when the plugin
// cannot be loaded, the result's error says so and nothing was opened.
LiveResult ReadLiveSource(const LiveRequest& request, const LiveCalls& calls, LiveCounters& counters);

}  // namespace reader
