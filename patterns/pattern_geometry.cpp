// The patterns' placement arithmetic that is not a one-line constant expression.
#include "patterns/pattern_geometry.h"

namespace {

constexpr float kOuterFactor = 0.9f;
constexpr float kTickLengthFactor = 0.05f;

}  // namespace

DialShape DialShapeOf(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    const std::int32_t m = width < height ? width : height;
    return DialShape{x + width / 2, y + height / 2, m / 2};
}

TickRadii TickRadiiOf(std::int32_t r, int i) {
    const float outer = r * kOuterFactor;
    float inner = outer - r * kTickLengthFactor;
    if (i % 5 == 0) {
        inner = inner - r * kTickLengthFactor;
    }
    return TickRadii{outer, inner};
}

std::int32_t DialLineStep(std::int32_t r) {
    // Double precision matters here: wider intermediates would give 5 for r = 25, not 6.
    return static_cast<std::int32_t>(r * 1.2 / 5.0);
}

int BarPosition(std::uint32_t frameCounter, int j) {
    const auto p = static_cast<int>(frameCounter % kBarPositions);
    return (p + j) % kBarPositions;
}

BarEdges BarEdgesOf(std::int32_t x, std::int32_t width, int d) {
    // Multiplying before dividing spreads the remainder over the positions.
    return BarEdges{x + (d * width) / kBarPositions, x + ((d + 1) * width) / kBarPositions};
}
