// Memory made present before it is filled. Each page a program meets for the
// first time otherwise costs a fault of its own, and on a virtual machine a
// fault costs some twenty microseconds where making two hundred pages present
// in one call costs a few hundred: the first screen met some two hundred.
// Not of the Win32 API; Windows takes the pages as they are first touched.
#pragma once

#include <cstddef>

#ifdef _WIN32
inline void MakeMemoryPresent(void*, size_t) {}
inline void MakeHeapRoomPresent() {}
#else
// The whole pages of room the caller owns and is about to fill; what the room
// holds is left as it is.
void MakeMemoryPresent(void* room, size_t bytes);
// The room the allocator holds ready for the next blocks, at a time many
// small blocks are about to be made.
void MakeHeapRoomPresent();
#endif
