// The replaced allocation functions of the allocation-failure test program.
// Built without sanitizer instrumentation (see tests/CMakeLists.txt): they run
// before a sanitizer is ready.
#include "tests/alloc/failing_allocator.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "hostsim/plugin_call.h"

// The allocator underneath: AddressSanitizer's when the program runs under it
// (its functions keep these names beside the plain ones this program replaces,
// and are looked for weakly, since this file itself is not instrumented), else
// the C library's own entry points.
extern "C" {
void *__interceptor_malloc(std::size_t size) __attribute__((weak));
void *__interceptor_calloc(std::size_t count, std::size_t size) __attribute__((weak));
void *__interceptor_realloc(void *block, std::size_t size) __attribute__((weak));
void __interceptor_free(void *block) __attribute__((weak));
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *block, std::size_t size);
void __libc_free(void *block);
}

#define UNDERLYING(name) (__interceptor_##name != nullptr ? __interceptor_##name : __libc_##name)

namespace {

bool armed = false;
std::size_t fail_at = 0;
std::size_t allocations = 0;
bool failed = false;

// The plug-in's live blocks: an open-addressing set of addresses with linear
// probing and backward-shift deletion, in static storage so that keeping it
// never allocates.
constexpr std::size_t kSlots = std::size_t{1} << 16;
void *live_blocks[kSlots];
std::size_t live_count = 0;

std::size_t home_of(const void *block) {
    auto bits = reinterpret_cast<std::uintptr_t>(block);
    bits ^= bits >> 17;
    bits *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(bits >> 20) & (kSlots - 1);
}

void remember(void *block) {
    if (block == nullptr || live_count + 1 >= kSlots)
        return;
    std::size_t slot = home_of(block);
    while (live_blocks[slot] != nullptr)
        slot = (slot + 1) & (kSlots - 1);
    live_blocks[slot] = block;
    ++live_count;
}

void forget(void *block) {
    if (block == nullptr || live_count == 0)
        return;
    std::size_t slot = home_of(block);
    while (live_blocks[slot] != block) {
        if (live_blocks[slot] == nullptr)
            return;
        slot = (slot + 1) & (kSlots - 1);
    }
    live_blocks[slot] = nullptr;
    --live_count;
    // Pulls later entries of the same run back, so no lookup stops early at the
    // hole.
    for (std::size_t next = (slot + 1) & (kSlots - 1); live_blocks[next] != nullptr;
         next = (next + 1) & (kSlots - 1)) {
        const std::size_t home = home_of(live_blocks[next]);
        const bool stays = slot <= next ? (slot < home && home <= next) : (slot < home || home <= next);
        if (stays)
            continue;
        live_blocks[slot] = live_blocks[next];
        live_blocks[next] = nullptr;
        slot = next;
    }
}

// False until this program's static constructors run: the allocations made
// before (by the dynamic loader, by a sanitizer starting up) must not call into
// instrumented code.
bool started = false;
struct MarkStarted {
    MarkStarted() { started = true; }
} mark_started;

bool plugin_is_running() {
    return started && hostsim::running_side() == hostsim::RunningSide::kPlugin;
}

// True when this allocation is the one to fail.
bool should_fail() {
    if (!armed || !plugin_is_running())
        return false;
    if (++allocations != fail_at)
        return false;
    failed = true;
    return true;
}

void *allocate(std::size_t size) {
    if (should_fail())
        return nullptr;
    void *block = UNDERLYING(malloc)(size);
    if (plugin_is_running())
        remember(block);
    return block;
}

void release(void *block) {
    forget(block);
    UNDERLYING(free)(block);
}

void *allocate_or_throw(std::size_t size) {
    void *block = allocate(size == 0 ? 1 : size);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

// Aligned forms: the alignments the program asks for are small powers of two,
// served by over-allocating and keeping the real block's address just before
// the aligned one.
void *allocate_aligned(std::size_t size, std::align_val_t alignment) {
    const auto align = static_cast<std::size_t>(alignment);
    void *raw = allocate(size + align + sizeof(void *));
    if (raw == nullptr)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void *);
    const std::uintptr_t aligned = (start + align - 1) & ~(static_cast<std::uintptr_t>(align) - 1);
    reinterpret_cast<void **>(aligned)[-1] = raw;
    return reinterpret_cast<void *>(aligned);
}

void release_aligned(void *block) {
    if (block != nullptr)
        release(static_cast<void **>(block)[-1]);
}

}  // namespace

namespace failing_allocator {

void arm(std::size_t nth) {
    armed = true;
    fail_at = nth;
    allocations = 0;
    failed = false;
}

bool disarm() {
    armed = false;
    return failed;
}

std::size_t counted() {
    return allocations;
}

std::size_t live_plugin_blocks() {
    return live_count;
}

}  // namespace failing_allocator

extern "C" {

void *malloc(std::size_t size) {
    return allocate(size);
}

void *calloc(std::size_t count, std::size_t size) {
    if (should_fail())
        return nullptr;
    void *block = UNDERLYING(calloc)(count, size);
    if (plugin_is_running())
        remember(block);
    return block;
}

void *realloc(void *block, std::size_t size) {
    if (should_fail())
        return nullptr;  // the old block stays as it was, as realloc promises
    void *moved = UNDERLYING(realloc)(block, size);
    if (moved == nullptr)
        return nullptr;
    forget(block);
    if (plugin_is_running())
        remember(moved);
    return moved;
}

void free(void *block) {
    release(block);
}

}  // extern "C"

void *operator new(std::size_t size) {
    return allocate_or_throw(size);
}
void *operator new[](std::size_t size) {
    return allocate_or_throw(size);
}
void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
    return allocate(size == 0 ? 1 : size);
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept {
    return allocate(size == 0 ? 1 : size);
}
void operator delete(void *block) noexcept {
    release(block);
}
void operator delete[](void *block) noexcept {
    release(block);
}
void operator delete(void *block, std::size_t) noexcept {
    release(block);
}
void operator delete[](void *block, std::size_t) noexcept {
    release(block);
}
void operator delete(void *block, const std::nothrow_t &) noexcept {
    release(block);
}
void operator delete[](void *block, const std::nothrow_t &) noexcept {
    release(block);
}

void *operator new(std::size_t size, std::align_val_t alignment) {
    void *block = allocate_aligned(size, alignment);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}
void *operator new[](std::size_t size, std::align_val_t alignment) {
    return operator new(size, alignment);
}
void *operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept {
    return allocate_aligned(size, alignment);
}
void *operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept {
    return allocate_aligned(size, alignment);
}
void operator delete(void *block, std::align_val_t) noexcept {
    release_aligned(block);
}
void operator delete[](void *block, std::align_val_t) noexcept {
    release_aligned(block);
}
void operator delete(void *block, std::size_t, std::align_val_t) noexcept {
    release_aligned(block);
}
void operator delete[](void *block, std::size_t, std::align_val_t) noexcept {
    release_aligned(block);
}
void operator delete(void *block, std::align_val_t, const std::nothrow_t &) noexcept {
    release_aligned(block);
}
void operator delete[](void *block, std::align_val_t, const std::nothrow_t &) noexcept {
    release_aligned(block);
}
