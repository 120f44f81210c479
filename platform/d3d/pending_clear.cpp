// Resolving works in bands of rows that the same boxes cover: the spans to clear and the gaps
// between the boxes drawn over them are worked out once per band, then filled on each of its rows.
#include "platform/d3d/pending_clear.h"

#include <algorithm>

#include "platform/core/pixels.h"

namespace platform {

namespace {

// Sorts spans [first, second) and joins those that overlap or touch.
void JoinSpans(std::vector<std::pair<int, int>>& spans) {
    std::sort(spans.begin(), spans.end());
    std::size_t n = 0;
    for (const auto& span : spans) {
        if (n > 0 && span.first <= spans[n - 1].second) {
            spans[n - 1].second = std::max(spans[n - 1].second, span.second);
        } else {
            spans[n++] = span;
        }
    }
    spans.resize(n);
}

}  // namespace

void PendingClear::Hold(std::uint16_t pixel) {
    HoldBoxes(pixel, {});
    whole_ = true;
}

void PendingClear::HoldBoxes(std::uint16_t pixel, const std::vector<PixelBox>& region) {
    if (!pending_) {
        whole_ = false;
        region_.clear();
    }
    pending_ = true;
    pixel_ = pixel;
    boxes_.clear();
    region_.insert(region_.end(), region.begin(), region.end());
    if (region_.size() > kMostRegionBoxes) {
        whole_ = true;
    }
    if (whole_) {
        region_.clear();
    }
}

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
    const PixelBox all{0, 0, target.width, target.height};
    if (!whole_ && boxes_.empty()) {
        // Nothing drawn over it: the boxes are filled as they are (where they overlap, twice).
        for (const PixelBox& box : region_) {
            FillPixelBox(target, BoxIntersection(box, all), pixel_);
        }
        Drop();
        return;
    }
    std::vector<PixelBox> region;
    if (whole_) {
        region.push_back(all);
    } else {
        for (const PixelBox& box : region_) {
            const PixelBox inside = BoxIntersection(box, all);
            if (!inside.Empty()) {
                region.push_back(inside);
            }
        }
    }
    // Band edges: every top and bottom of the boxes to clear and of the boxes drawn.
    std::vector<int> edges;
    for (const std::vector<PixelBox>* list : {&region, &boxes_}) {
        for (const PixelBox& box : *list) {
            edges.push_back(std::clamp(box.top, 0, target.height));
            edges.push_back(std::clamp(box.bottom, 0, target.height));
        }
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    std::vector<std::pair<int, int>> clear, covered;  // columns [first, second) on a band
    for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
        const int top = edges[e], bottom = edges[e + 1];
        clear.clear();
        for (const PixelBox& box : region) {
            if (box.top <= top && box.bottom >= bottom) {
                clear.emplace_back(box.left, box.right);
            }
        }
        if (clear.empty()) {
            continue;
        }
        JoinSpans(clear);
        covered.clear();
        for (const PixelBox& box : boxes_) {
            if (box.top <= top && box.bottom >= bottom) {
                covered.emplace_back(box.left, box.right);
            }
        }
        JoinSpans(covered);
        for (int y = top; y < bottom; ++y) {
            std::uint16_t* row = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch;
            std::size_t c = 0;
            for (const auto& [left, right] : clear) {
                int x = left;
                while (x < right) {
                    while (c < covered.size() && covered[c].second <= x) {
                        ++c;
                    }
                    const int gapEnd = c < covered.size() ? std::min(right, covered[c].first) : right;
                    if (gapEnd > x) {
                        FillPixels(row + x, static_cast<std::size_t>(gapEnd - x), pixel_);
                        x = gapEnd;
                    } else {
                        x = std::min(right, covered[c].second);  // inside a drawn box: skip it
                    }
                }
            }
        }
    }
    Drop();
}

}  // namespace platform
