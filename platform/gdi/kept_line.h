// A line of text drawn through a DC on a surface that keeps its drawings: handed to the surface
// (the target's keeper) to be drawn and kept, so that the same line at the same place in
// the next frame costs nothing; drawn at once when the surface does not take it.
#pragma once

#include <memory>
#include <string_view>

#include "platform/gdi/text_line.h"

namespace platform::gdi {

void DrawOrKeepLine(const DeviceContext& dc, const std::shared_ptr<FontInstance>& font, const LineStyle& style,
                    std::string_view text, long long x, long long y, const ClipBox& clip);

}  // namespace platform::gdi
