#include "reader/glyphs.h"

#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/core/pixels.h"
#include "platform/gdi/surface_dc.h"
#include "platform/wingdi.h"

namespace reader {
namespace {

// The text code keeps one face cache for the process: every use goes through this lock.
std::mutex& TextLock() {
    static std::mutex lock;
    return lock;
}

HFONT MakeFont(const FontSize& font) {
    return CreateFontA(font.height, font.width, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_TT_ONLY_PRECIS,
                       CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, FIXED_PITCH | FF_MODERN, nullptr);
}

FontMetrics MeasureLocked(const FontSize& font) {
    static std::map<FontSize, FontMetrics> cache;
    if (const auto found = cache.find(font); found != cache.end()) {
        return found->second;
    }
    std::uint16_t pixel = 0;
    HDC dc = platform::CreateSurfaceDC({&pixel, 1, 1, 1});
    HFONT handle = MakeFont(font);
    HGDIOBJ previous = SelectObject(dc, handle);
    SIZE size{};
    GetTextExtentPoint32A(dc, "0000000000", 10, &size);
    SelectObject(dc, previous);
    DeleteObject(handle);
    platform::DeleteSurfaceDC(dc);
    const FontMetrics metrics{static_cast<int>(size.cx / 10), static_cast<int>(size.cy)};
    cache.emplace(font, metrics);
    return metrics;
}

}  // namespace

FontMetrics MeasureFont(const FontSize& font) {
    std::lock_guard<std::mutex> hold(TextLock());
    return MeasureLocked(font);
}

void PrepareText() {
    // Any size will do: every size of the patterns' font maps to the same face, and mapping it
    // (fontconfig reads its whole configuration first) is most of the first measure's time.
    MeasureFont(FontSize{16, 0});
}

cv::Mat RenderInk(const FontSize& font, const std::string& text, double scale) {
    // Scales come from measured sizes; keep the cache small by rounding them.
    const int scaleKey = static_cast<int>(scale * 1000.0 + 0.5);
    using Key = std::tuple<int, int, std::string, int>;
    static std::map<Key, cv::Mat> cache;
    std::lock_guard<std::mutex> hold(TextLock());
    const Key key{font.height, font.width, text, scaleKey};
    if (const auto found = cache.find(key); found != cache.end()) {
        return found->second;
    }
    const FontMetrics metrics = MeasureLocked(font);
    const int width = std::max(1, metrics.advance * static_cast<int>(text.size()));
    const int height = std::max(1, metrics.cellHeight);
    std::vector<std::uint16_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    HDC dc = platform::CreateSurfaceDC({pixels.data(), width, height, width});
    HFONT handle = MakeFont(font);
    HGDIOBJ previous = SelectObject(dc, handle);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, 0x00FFFFFF);
    TextOutA(dc, 0, 0, text.c_str(), static_cast<int>(text.size()));
    SelectObject(dc, previous);
    DeleteObject(handle);
    platform::DeleteSurfaceDC(dc);
    cv::Mat ink(height, width, CV_32F);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Green has the most bits of the 16-bit surface.
            ink.at<float>(y, x) = platform::ExpandR5G6B5(pixels[static_cast<std::size_t>(y * width + x)]).g / 255.0f;
        }
    }
    cv::Mat scaled;
    const cv::Size size(std::max(1, static_cast<int>(width * scale + 0.5)), std::max(1, static_cast<int>(height * scale + 0.5)));
    cv::resize(ink, scaled, size, 0, 0, scale < 1.0 ? cv::INTER_AREA : cv::INTER_LINEAR);
    cache.emplace(key, scaled);
    return scaled;
}

}  // namespace reader
