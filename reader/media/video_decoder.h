// Videos decoded with FFmpeg straight into the reader's pictures: each frame is converted to BGR
// once, into a buffer of its own that the sink keeps, with the conversion OpenCV's capture makes
// (so a video reads exactly as it did through OpenCV), and without its copy of every frame.
#pragma once

#include <string>

#include "reader/picture_source.h"

namespace reader::media {

// What became of a file handed to DecodeVideo.
enum class VideoOutcome {
    Decoded,   // a video: its frames went to the sink, `result` says how many and any error
    NotVideo,  // FFmpeg cannot open it, or (unless asked for every format) it is a still picture
};

// Decodes the first video stream of the file at `path`, frame by frame in order, into `sink`
// (each picture marked as a video frame). Still-picture formats (BMP, TIFF, PPM...) are left to
// the image decoders unless `stillPicturesToo`, for the formats those do not know.
VideoOutcome DecodeVideo(const std::string& path, bool stillPicturesToo, const PictureSink& sink,
                         SourceResult& result);

}  // namespace reader::media
