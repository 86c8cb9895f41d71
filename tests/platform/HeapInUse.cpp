#include "HeapInUse.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace heap_use {

namespace {

std::atomic<std::size_t> g_bytesInUse{0};

// Each block starts with its size, padded so that what follows keeps the usual alignment.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t size) {
    void* block = std::malloc(size + kHeader);
    if (!block)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    g_bytesInUse += size;
    return static_cast<char*>(block) + kHeader;
}

void Release(void* pointer) {
    if (!pointer)
        return;
    void* block = static_cast<char*>(pointer) - kHeader;
    g_bytesInUse -= *static_cast<std::size_t*>(block);
    std::free(block);
}

} // namespace

std::size_t BytesInUse() {
    return g_bytesInUse;
}

} // namespace heap_use

void* operator new(std::size_t size) {
    return heap_use::Allocate(size);
}
void* operator new[](std::size_t size) {
    return heap_use::Allocate(size);
}
// The nothrow forms too (std::stable_sort's buffer uses them), or their blocks would reach the
// deletes below without a header.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return heap_use::Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return heap_use::Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept {
    heap_use::Release(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
    heap_use::Release(pointer);
}
void operator delete(void* pointer) noexcept {
    heap_use::Release(pointer);
}
void operator delete[](void* pointer) noexcept {
    heap_use::Release(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    heap_use::Release(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    heap_use::Release(pointer);
}
