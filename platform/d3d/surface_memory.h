// Memory for a surface's pixels. A frame's damage is often tall and narrow (a moving bar): each of
// its rows lies in a 4 KB page of its own, and at 1080 rows the processor's page table cache is
// outrun, so writing or reading such a box waits on a page walk every row. A picture of 2 MB and
// more is therefore given in 2 MB pages where the kernel offers them (transparent huge pages,
// asked for with madvise), which hold 540 rows of a 1920-pixel picture each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Allocates the pixels; large ones 2 MB-aligned, rounded up to whole 2 MB pages, and advised as huge
// pages (advice only: where the kernel has none, they are ordinary pages). Throws std::bad_alloc
// as operator new does.
void* AllocateSurfaceMemory(std::size_t bytes);
void FreeSurfaceMemory(void* memory);

template <typename T>
struct SurfaceAllocator {
    using value_type = T;
    SurfaceAllocator() = default;
    template <typename U>
    SurfaceAllocator(const SurfaceAllocator<U>&) {}
    T* allocate(std::size_t count) { return static_cast<T*>(AllocateSurfaceMemory(count * sizeof(T))); }
    void deallocate(T* memory, std::size_t) { FreeSurfaceMemory(memory); }
    template <typename U>
    bool operator==(const SurfaceAllocator<U>&) const {
        return true;
    }
};

using SurfacePixels = std::vector<std::uint16_t, SurfaceAllocator<std::uint16_t>>;

}  // namespace platform
