// Global and local memory blocks (all fixed: the handle is the address) and
// the memory status from /proc/meminfo.
#include "platform/posix/HandleObject.h"
#include "platform/MemoryPresence.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace w32 {

namespace {

// Each block carries its size and a mark in front, so GlobalSize answers and a
// pointer the layer did not hand out is refused instead of freed.
struct alignas(16) BlockHeader {
    size_t size;
    size_t mark;
};
constexpr size_t kBlockMark = 0x51564D454D424C4BULL;

BlockHeader* HeaderOf(HANDLE memory) {
    if (memory == nullptr) {
        return nullptr;
    }
    auto* header = reinterpret_cast<BlockHeader*>(static_cast<char*>(memory) - sizeof(BlockHeader));
    return header->mark == kBlockMark ? header : nullptr;
}

HANDLE Allocate(UINT flags, SIZE_T bytes) {
    void* raw = (flags & GMEM_ZEROINIT) != 0 ? std::calloc(1, sizeof(BlockHeader) + bytes)
                                             : std::malloc(sizeof(BlockHeader) + bytes);
    if (raw == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* header = static_cast<BlockHeader*>(raw);
    header->size = bytes;
    header->mark = kBlockMark;
    return header + 1;
}

// Frees a block; null on success, the block itself when it is not one of ours.
HANDLE Release(HANDLE memory) {
    if (memory == nullptr) {
        return nullptr;
    }
    BlockHeader* header = HeaderOf(memory);
    if (header == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return memory;
    }
    header->mark = 0;
    std::free(header);
    return nullptr;
}

// The kibibyte values of /proc/meminfo that the status needs.
struct MemInfo {
    ULONGLONG total = 0;
    ULONGLONG available = 0;
    ULONGLONG swapTotal = 0;
    ULONGLONG swapFree = 0;
    ULONGLONG committed = 0;
};

MemInfo ReadMemInfo() {
    MemInfo info;
    struct Field {
        const char* name;
        ULONGLONG MemInfo::*value;
    };
    static const Field fields[] = {
        {"MemTotal:", &MemInfo::total},    {"MemAvailable:", &MemInfo::available}, {"SwapTotal:", &MemInfo::swapTotal},
        {"SwapFree:", &MemInfo::swapFree}, {"Committed_AS:", &MemInfo::committed},
    };
    FILE* file = std::fopen("/proc/meminfo", "re");
    if (file == nullptr) {
        return info;
    }
    char line[256];
    while (std::fgets(line, sizeof(line), file) != nullptr) {
        for (const Field& field : fields) {
            const size_t length = std::strlen(field.name);
            if (std::strncmp(line, field.name, length) == 0) {
                info.*field.value = std::strtoull(line + length, nullptr, 10) * 1024;
            }
        }
    }
    std::fclose(file);
    return info;
}

}  // namespace

}  // namespace w32

HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
    return w32::Allocate(flags, bytes);
}

HGLOBAL WINAPI GlobalFree(HGLOBAL memory) {
    return w32::Release(memory);
}

LPVOID WINAPI GlobalLock(HGLOBAL memory) {
    if (w32::HeaderOf(memory) == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return memory;
}

// A fixed block has no lock count: unlocking reports "no longer locked".
BOOL WINAPI GlobalUnlock(HGLOBAL memory) {
    SetLastError(w32::HeaderOf(memory) == nullptr ? ERROR_INVALID_HANDLE : ERROR_SUCCESS);
    return FALSE;
}

SIZE_T WINAPI GlobalSize(HGLOBAL memory) {
    w32::BlockHeader* header = w32::HeaderOf(memory);
    if (header == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return header->size;
}

HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes) {
    return w32::Allocate(flags, bytes);
}

HLOCAL WINAPI LocalFree(HLOCAL memory) {
    return w32::Release(memory);
}

BOOL WINAPI GlobalMemoryStatusEx(LPMEMORYSTATUSEX status) {
    if (status == nullptr || status->dwLength != sizeof(MEMORYSTATUSEX)) {
        return w32::Fail(ERROR_INVALID_PARAMETER);
    }
    const w32::MemInfo info = w32::ReadMemInfo();
    if (info.total == 0) {
        return w32::Fail(ERROR_GEN_FAILURE);
    }
    // The address space of a 64-bit Windows process: 128 TiB less the guard regions.
    const ULONGLONG kUserAddressSpace = 0x00007FFFFFFE0000ULL;
    const ULONGLONG commitLimit = info.total + info.swapTotal;
    status->dwMemoryLoad = static_cast<DWORD>((info.total - info.available) * 100 / info.total);
    status->ullTotalPhys = info.total;
    status->ullAvailPhys = info.available;
    status->ullTotalPageFile = commitLimit;
    status->ullAvailPageFile = commitLimit > info.committed ? commitLimit - info.committed : 0;
    status->ullTotalVirtual = kUserAddressSpace;
    status->ullAvailVirtual = kUserAddressSpace;
    status->ullAvailExtendedVirtual = 0;
    return TRUE;
}

// ---- Virtual memory ----

namespace w32 {

namespace {

std::mutex& RegionsLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

// The regions handed out, by address, with their lengths: a release takes
// the whole region, and an address that starts none is refused.
std::map<void*, size_t>& Regions() {
    static std::map<void*, size_t>* regions = new std::map<void*, size_t>;
    return *regions;
}

// The size of the system's large pages where it offers them for ordinary
// memory on request.
constexpr size_t kLargePage = size_t{2} << 20;

}  // namespace

}  // namespace w32

LPVOID WINAPI VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect) {
    // Only what callers ask of it: fresh read-write pages anywhere.
    if (address != nullptr || size == 0 || (allocationType & MEM_COMMIT) == 0 ||
        (allocationType & ~static_cast<DWORD>(MEM_COMMIT | MEM_RESERVE)) != 0 || protect != PAGE_READWRITE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t length = (size + page - 1) / page * page;
    // A region of whole large pages is placed on their boundary and offered
    // them: filled, it costs one fault per large page instead of one per page.
    const bool large = length % w32::kLargePage == 0;
    const size_t mapped = large ? length + w32::kLargePage : length;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    char* start = static_cast<char*>(raw);
    if (large) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(raw);
        const size_t head = (w32::kLargePage - at % w32::kLargePage) % w32::kLargePage;
        if (head > 0) {
            munmap(raw, head);
        }
        munmap(start + head + length, w32::kLargePage - head);
        start += head;
        madvise(start, length, MADV_HUGEPAGE);
    }
    std::lock_guard<std::mutex> hold(w32::RegionsLock());
    w32::Regions()[start] = length;
    return start;
}

void MakeMemoryPresent(void* room, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t start = reinterpret_cast<uintptr_t>(room);
    const uintptr_t first = (start + page - 1) & ~(page - 1);
    const uintptr_t end = (start + bytes) & ~(page - 1);
    // One or two pages fault no slower than the call itself.
    if (end > first && end - first >= 4 * page) {
        (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
    }
#else
    (void)room;
    (void)bytes;
#endif
}

void MakeHeapRoomPresent() {
#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE)
    // The room the allocator has taken from the system and not yet handed
    // out lies at the end of its main heap: the next blocks come from there.
    const struct mallinfo2 info = mallinfo2();
    char* end = static_cast<char*>(sbrk(0));
    if (end == reinterpret_cast<char*>(-1) || info.keepcost == 0 || info.keepcost > info.arena) {
        return;
    }
    MakeMemoryPresent(end - info.keepcost, info.keepcost);
#endif
}

BOOL WINAPI VirtualFree(LPVOID address, SIZE_T size, DWORD freeType) {
    if (freeType != MEM_RELEASE || size != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    size_t length = 0;
    {
        std::lock_guard<std::mutex> hold(w32::RegionsLock());
        auto found = w32::Regions().find(address);
        if (found == w32::Regions().end()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        length = found->second;
        w32::Regions().erase(found);
    }
    munmap(address, length);
    return TRUE;
}
