#include "reader/memory_reuse.h"

#include <malloc.h>

namespace reader {

void KeepFreedMemoryForReuse() {
    // Buffers up to a 4K picture's 25 MB come from the heap rather than their own mapping (32 MB
    // is as far as the C library allows), and the heap's free top is kept until it passes 1 GB.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

}  // namespace reader
