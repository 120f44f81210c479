// Pictures from files: a photo is one picture, a video is one picture per decoded frame.
#pragma once

#include <opencv2/core.hpp>

#include <functional>
#include <string>

namespace reader {

// Called for each picture with its 0-based index in the file and whether the file is a video;
// return false to stop early. Every picture has a buffer of its own, which the sink may keep.
using PictureSink = std::function<bool(int index, bool video, const cv::Mat& bgr)>;

struct SourceResult {
    int pictures = 0;   // how many pictures were handed on
    std::string error;  // why the file (or the rest of it) could not be read; empty on success
};

// Reads a photo (PNG, JPEG, anything the image decoders recognise by content) or else a video
// (through FFmpeg). Never throws; a missing, unreadable, truncated or undecodable file, and a
// video without a single decodable frame, come back as an error naming what went wrong.
SourceResult ReadPictures(const std::string& path, const PictureSink& sink);

}  // namespace reader
