/*
 * Serves small blocks from per-size free lists, and cuts new ones in sequence from 64 KiB slabs
 * when a list is empty. Sizes of zero or above kLargest go to the ordinary heap.
 */
#include "platform/CreationOrderPool.h"

#include <array>
#include <memory>
#include <new>
#include <vector>

namespace platform {
namespace {

constexpr std::size_t kGrain = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
constexpr std::size_t kLargest = 1024; // larger blocks come from the heap
constexpr std::size_t kSlab = 64 * 1024;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* free = nullptr;
    std::byte* next = nullptr;
    std::byte* end = nullptr;
};

struct Pool {
    std::array<SizeClass, kLargest / kGrain> classes;
    std::vector<std::unique_ptr<std::byte[]>> slabs;
};

// Never torn down: objects freed while the process exits still find it.
Pool& pool() {
    static Pool* const instance = new Pool;
    return *instance;
}

std::size_t classOf(std::size_t size) {
    // With a grain of 16, sizes 1 to 16 give class 0 and 17 to 32 give class 1; size 0 would wrap
    // round, so callers rule it out first.
    return (size - 1) / kGrain;
}

} // namespace

void* poolAllocate(std::size_t size) {
    if (!kPooled || size == 0 || size > kLargest) {
        return ::operator new(size);
    }
    SizeClass& c = pool().classes[classOf(size)];
    if (FreeBlock* block = c.free) {
        c.free = block->next;
        return block;
    }
    const std::size_t block = (classOf(size) + 1) * kGrain;
    if (c.next == nullptr || static_cast<std::size_t>(c.end - c.next) < block) {
        pool().slabs.push_back(std::unique_ptr<std::byte[]>(new std::byte[kSlab]));
        c.next = pool().slabs.back().get();
        c.end = c.next + kSlab;
    }
    void* memory = c.next;
    c.next += block;
    return memory;
}

void poolFree(void* memory, std::size_t size) {
    if (memory == nullptr) {
        return;
    }
    // The size must equal the one allocated with, since it alone decides between heap and pool and
    // picks the class.
    if (!kPooled || size == 0 || size > kLargest) {
        ::operator delete(memory);
        return;
    }
    SizeClass& c = pool().classes[classOf(size)];
    // The link is stored inside the freed block itself, so the list needs no memory of its own.
    c.free = new (memory) FreeBlock{c.free};
}

} // namespace platform
