// The frames every benchmark of this program draws: the three patterns in the three layouts at
// three screen sizes, and the names under which their times are reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace frames {

struct ScreenSize {
    int width;
    int height;
};

constexpr ScreenSize kScreenSizes[] = {{1024, 768}, {1920, 1080}, {3840, 2160}};
constexpr const char* kPatternNames[] = {"clock", "log", "bars"};
constexpr const char* kLayoutNames[] = {"clone", "hspan", "vspan"};

inline std::size_t FrameBytes(ScreenSize size) {
    return static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * sizeof(std::uint16_t);
}

inline std::string SizeName(ScreenSize size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

// Registers the memory floor of one frame: setting its bytes, and setting them then copying them
// to a second frame (what the log does with its off-screen surface).
void RegisterFloorBenchmarks(ScreenSize size);
// Registers one whole frame of the tool per pattern and layout, through its frame driver on the
// virtual backend without capture.
void RegisterToolBenchmarks(ScreenSize size);
// Registers the same pictures drawn by Cairo into an RGB16_565 image surface.
void RegisterCairoBenchmarks(ScreenSize size);

}  // namespace frames
