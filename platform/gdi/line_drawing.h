// A line of text drawn through a DC: on a surface that keeps a list of its drawings (the DC's
// keeper), handed to it as a value it can compare and draw again; elsewhere drawn at once.
#pragma once

#include <memory>
#include <string_view>

#include "platform/gdi/text_line.h"

namespace platform::gdi {

void DrawOrKeepLine(const DeviceContext& dc, const std::shared_ptr<FontInstance>& font, const LineStyle& style,
                    std::string_view text, long long x, long long y, const PixelBox& clip);

}  // namespace platform::gdi
