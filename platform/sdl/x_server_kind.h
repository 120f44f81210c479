// Which kind of X server a connection reaches: Xwayland's Present times are
// its own estimates, where a server driving a display reports the kernel's
// vblank times, so the timing log must tell the two apart.
#pragma once

#include <xcb/xcb.h>

namespace platform::sdl {

// Whether the server is Xwayland: it has the XWAYLAND extension (Xwayland 23 and later), names
// its RandR outputs XWAYLAND0, XWAYLAND1, ... (every version), or says so in its vendor string.
bool XServerIsXwayland(xcb_connection_t* connection);

}  // namespace platform::sdl
