#include "platform/d3d/frame_diff.h"

namespace platform {

namespace {

// The first k in 1..kDiffLookAhead with list[from + k] == wanted, or 0 when there is none.
std::size_t FindAhead(const std::vector<FrameDrawing>& list, std::size_t from, const FrameDrawing& wanted) {
    for (std::size_t k = 1; k <= kDiffLookAhead && from + k < list.size(); ++k) {
        if (list[from + k] == wanted) {
            return k;
        }
    }
    return 0;
}

// Two drawings in the same place of both lists that differ only in parts (two lines of text a few
// letters apart): the parts go to the damage, and they count as matched.
bool PartlyAlike(const FrameDrawing& before, const FrameDrawing& after, DamageRegion& damage, const PixelBox& whole) {
    return before.kind == FrameDrawing::Kind::Retained && after.kind == FrameDrawing::Kind::Retained &&
           before.retained->Differences(*after.retained,
                                        [&](const PixelBox& box) { damage.Add(BoxIntersection(box, whole)); });
}

}  // namespace

DamageRegion FrameDamage(const FrameList& before, const FrameList& after, const PixelBox& whole) {
    DamageRegion damage;
    if (before.clear != after.clear) {
        damage.Add(whole);
        return damage;
    }
    const std::vector<FrameDrawing>& a = before.drawings;
    const std::vector<FrameDrawing>& b = after.drawings;
    auto unmatched = [&](const FrameDrawing& drawing) { damage.Add(BoxIntersection(drawing.box, whole)); };
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i] == b[j]) {
            ++i;
            ++j;
            continue;
        }
        // Passed over: old drawings up to where the new one is found, or new ones up to where the
        // old one is found, whichever skips fewer; neither found: both differ.
        const std::size_t old = FindAhead(a, i, b[j]);
        const std::size_t added = FindAhead(b, j, a[i]);
        if (old != 0 && (added == 0 || old <= added)) {
            for (const std::size_t end = i + old; i < end; ++i) {
                unmatched(a[i]);
            }
        } else if (added != 0) {
            for (const std::size_t end = j + added; j < end; ++j) {
                unmatched(b[j]);
            }
        } else if (PartlyAlike(a[i], b[j], damage, whole)) {
            ++i;
            ++j;
        } else if (j + 1 < b.size() && PartlyAlike(a[i], b[j + 1], damage, whole)) {
            // One drawing came in before a line that changed in parts (a bar added in front of
            // the time code): the line is still matched with itself, letter by letter.
            unmatched(b[j]);
            i += 1;
            j += 2;
        } else if (i + 1 < a.size() && PartlyAlike(a[i + 1], b[j], damage, whole)) {
            unmatched(a[i]);
            i += 2;
            j += 1;
        } else {
            unmatched(a[i++]);
            unmatched(b[j++]);
        }
    }
    for (; i < a.size(); ++i) {
        unmatched(a[i]);
    }
    for (; j < b.size(); ++j) {
        unmatched(b[j]);
    }
    if (2 * damage.Area() > whole.Area()) {
        damage.Clear();
        damage.Add(whole);
    }
    return damage;
}

}  // namespace platform
