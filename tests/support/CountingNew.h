#pragma once
// Replaces the global operator new/delete of the one program that includes this header (in
// exactly one source file) with malloc/free that count allocations, so tests and benchmarks
// can show that a path allocates nothing.

#include <atomic>
#include <cstdlib>
#include <new>

inline std::atomic<long> g_Allocations{0};

// The replacement pair is malloc/free based on purpose, which GCC's pairing check cannot see.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
