#include "reader/memory_reuse.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace reader {
namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
constexpr std::size_t kHeapStep = std::size_t{128} << 20;

}  // namespace

void KeepFreedMemoryForReuse() {
    // Buffers up to a 4K picture's 25 MB come from the heap rather than their own mapping (32 MB
    // is as far as the C library allows), and the heap's free top is kept until it passes 1 GB.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // Even memory used once costs a page fault per 4 KB page, thousands for a photo; backed by
    // 2 MB pages it costs one per 2 MB. So every thread takes its memory from the one heap,
    // which grows in large steps, and the first step is taken now and given 2 MB pages where
    // the kernel offers them (madvise only: a kernel without them keeps 4 KB pages).
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_TOP_PAD, static_cast<int>(kHeapStep));
    void* first = std::malloc(std::size_t{1} << 20);
    if (first == nullptr) {
        return;
    }
    const auto from = (reinterpret_cast<std::uintptr_t>(first) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(kHugePage - 1);
    std::free(first);
    // Only where the block came from the heap's top (not from a mapping of its own, as under a
    // sanitizer's allocator) is that the step just taken.
    if (from < end && end - from <= kHeapStep + kHugePage) {
        madvise(reinterpret_cast<void*>(from), end - from, MADV_HUGEPAGE);
    }
}

}  // namespace reader
