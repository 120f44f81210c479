// Reading a picture allocates and frees several picture-sized buffers. Left to itself the C
// library gives each freed buffer back to the kernel and the next one is mapped afresh, a
// page fault at a time, which on a virtual machine costs as much as the reading itself.
#pragma once

namespace reader {

// Keeps freed memory in the process for the next pictures, every thread's in the one heap,
// backed by 2 MB pages where the kernel offers them. Call once, at the start, before any thread
// is made: threads made earlier keep heaps of their own.
void KeepFreedMemoryForReuse();

}  // namespace reader
