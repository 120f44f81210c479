// The program's resources as compiled into the executable: the string table,
// dialog templates and icon groups (see resources/).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::resources {

struct Bytes {
    const std::uint8_t* data;
    std::size_t size;
};

// The unsigned number in `count` (at most 4) bytes stored least significant first, as every
// resource format stores its numbers.
inline std::uint32_t ReadLittleEndian(const std::uint8_t* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// The string with this id from the string table, or null.
const char* FindString(unsigned id);
// The DLGTEMPLATEEX bytes of the dialog with this id; size 0 when there is none.
Bytes FindDialogTemplate(unsigned id);
// The .ico file bytes (an icon group) with this id; size 0 when there is none.
Bytes FindIconGroup(unsigned id);

}  // namespace platform::resources
