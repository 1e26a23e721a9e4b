// The engine's one allocation path: every block the engine or its imaging
// library takes from the heap comes through heap_alloc, so a test can make any
// of them fail. The owning buffer every document and scratch buffer is held in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace vel {

// Raw blocks from the engine's heap; null on failure (or when an injected
// failure is due). Blocks are not cleared. A request for more than half the
// address space is refused without asking the system.
void* heap_alloc(std::size_t bytes);
// `count` elements of `size` bytes; refused like any other when the product
// does not fit in size_t.
void* heap_alloc_array(std::size_t count, std::size_t size);
void heap_free(void* block);

// How many requests the heap has refused since load, injected ones included:
// the guard compares it before and after a body to learn that memory ran out
// even where the body carried on without the block.
uint64_t refused_allocations();

// Test seam: the next `after` allocations succeed, the one after fails, and
// so do the following `count - 1`. Reset with allocation_failures_off().
void inject_allocation_failure(int64_t after, int64_t count = 1);
void allocation_failures_off();

// An owned block of `T` from the engine's heap; null while absent. Move-only.
template <class T>
class HeapBuffer {
  public:
    HeapBuffer() = default;
    HeapBuffer(const HeapBuffer&) = delete;
    HeapBuffer& operator=(const HeapBuffer&) = delete;
    HeapBuffer(HeapBuffer&& other) noexcept : data_(other.data_), count_(other.count_) {
        other.data_ = nullptr;
        other.count_ = 0;
    }
    HeapBuffer& operator=(HeapBuffer&& other) noexcept {
        if (this != &other) {
            release();
            std::swap(data_, other.data_);
            std::swap(count_, other.count_);
        }
        return *this;
    }
    ~HeapBuffer() { release(); }

    // Releases any old block, then allocates `count` elements (uncleared).
    // False, with the buffer absent, when the heap refuses.
    bool allocate(std::size_t count) {
        release();
        void* block = heap_alloc_array(count, sizeof(T));
        if (!block) return false;
        data_ = static_cast<T*>(block);
        count_ = count;
        return true;
    }
    // As allocate(), but a refusal throws std::bad_alloc, for guarded bodies
    // that stop where the failure happens.
    void allocate_or_throw(std::size_t count) {
        if (!allocate(count)) throw std::bad_alloc();
    }
    void release() {
        if (data_) heap_free(data_);
        data_ = nullptr;
        count_ = 0;
    }

    T* data() { return data_; }
    const T* data() const { return data_; }
    std::size_t size() const { return count_; }
    std::size_t bytes() const { return count_ * sizeof(T); }
    explicit operator bool() const { return data_ != nullptr; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }

  private:
    T* data_ = nullptr;
    std::size_t count_ = 0;
};

// A standard allocator over the engine's heap, for containers whose size the
// input decides (decoders' lines, palettes, whole files): a refusal throws
// std::bad_alloc, which the decoders catch as a failed read.
template <class T>
struct HeapAllocator {
    using value_type = T;
    HeapAllocator() = default;
    template <class U>
    HeapAllocator(const HeapAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        void* block = heap_alloc_array(n, sizeof(T));
        if (!block) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t) noexcept { heap_free(block); }
    template <class U>
    bool operator==(const HeapAllocator<U>&) const noexcept {
        return true;
    }
};

template <class T>
using HeapVector = std::vector<T, HeapAllocator<T>>;

}  // namespace vel
