// Resolving works in bands of rows that the same boxes cover: the gaps between those boxes are
// worked out once per band, then filled on each of its rows.
#include "platform/d3d/pending_clear.h"

#include <algorithm>

#include "platform/core/pixels.h"

namespace platform {

bool PendingClear::DrawBox(const RasterTarget& target, const PixelBox& box, std::uint16_t pixel) {
    if (!pending_ || boxes_.size() >= kMostBoxes) {
        return false;
    }
    if (!box.Empty()) {
        FillPixelBox(target, box, pixel);
        boxes_.push_back(box);
    }
    return true;
}

void PendingClear::Resolve(const RasterTarget& target) {
    if (!pending_) {
        return;
    }
    pending_ = false;
    // Band edges: the target's top and bottom and every box's top and bottom.
    std::vector<int> edges{0, target.height};
    for (const PixelBox& box : boxes_) {
        edges.push_back(box.top);
        edges.push_back(box.bottom);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    std::vector<std::pair<int, int>> covered;  // columns [first, second) of the boxes on a band
    for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
        const int top = edges[e], bottom = edges[e + 1];
        covered.clear();
        for (const PixelBox& box : boxes_) {
            if (box.top <= top && box.bottom >= bottom) {
                covered.emplace_back(box.left, box.right);
            }
        }
        std::sort(covered.begin(), covered.end());
        for (int y = top; y < bottom; ++y) {
            std::uint16_t* row = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch;
            int x = 0;
            for (const auto& [left, right] : covered) {
                if (left > x) {
                    FillPixels(row + x, static_cast<std::size_t>(left - x), pixel_);
                }
                x = std::max(x, right);
            }
            if (x < target.width) {
                FillPixels(row + x, static_cast<std::size_t>(target.width - x), pixel_);
            }
        }
    }
    boxes_.clear();
}

}  // namespace platform
