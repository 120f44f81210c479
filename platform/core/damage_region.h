// Where a picture changed: a few disjoint boxes. A box added is cut around the boxes already held,
// so what is held is exactly what was added, until there are kMostBoxes: then a new box joins the
// one it enlarges least, so the set stays small whatever is added. It may then cover more than was
// added, never less.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/pixels.h"

namespace platform {

class DamageRegion {
public:
    static constexpr std::size_t kMostBoxes = 32;

    void Add(const PixelBox& box);
    void Clear() { boxes_.clear(); }
    bool Empty() const { return boxes_.empty(); }
    long long Area() const;
    const std::vector<PixelBox>& Boxes() const { return boxes_; }

private:
    std::vector<PixelBox> boxes_;  // disjoint, none empty
};

}  // namespace platform
