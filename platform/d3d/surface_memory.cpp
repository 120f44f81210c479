/*
 * Hands out pixel memory: requests of 2 MB or more come 2 MB-aligned, in whole 2 MB pages, advised
 * as huge pages; smaller ones come from malloc, and free returns either.
 */
#include "platform/d3d/surface_memory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace platform {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

void* AllocateSurfaceMemory(std::size_t bytes) {
    const bool huge = bytes >= kHugePage;
    // 3 MB rounds up to 4 MB, since aligned_alloc wants a size that is a whole multiple of its
    // alignment.
    const std::size_t rounded = huge ? (bytes + kHugePage - 1) / kHugePage * kHugePage : bytes;
    void* memory = huge ? std::aligned_alloc(kHugePage, rounded) : std::malloc(bytes == 0 ? 1 : bytes);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    if (huge) {
        madvise(memory, rounded, MADV_HUGEPAGE);
    }
    return memory;
}

void FreeSurfaceMemory(void* memory) {
    std::free(memory);  // both sizes come from the C library's allocator
}

}  // namespace platform
