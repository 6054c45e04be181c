#pragma once

#include <cstdint>

// Counts the heap allocations made by one thread while it is armed.
//
// The benchmark executable replaces the global operator new and delete (all
// variants) and the C allocation functions (malloc, calloc, realloc and the
// aligned ones) with thin wrappers around glibc's allocator. A wrapper counts
// a call when the calling thread is armed; other threads, such as the
// software rasterizer's, are never counted. Qt's containers allocate with
// malloc, C++ objects with operator new, the GL driver with either, so the two
// are counted apart.
//
// An allocation whose caller's code lies in the OpenGL driver (Mesa's DRI
// driver, LLVM, the GL dispatch libraries; see noteDriverLibraries()) is
// counted as the driver's, apart from the others: the program cannot avoid
// those.
//
// Every counted allocation goes through mavle_allocation_counted() (a
// breakpoint target: `break mavle_allocation_counted` in gdb), and with
// tracing on prints its size and a backtrace to stderr.
//
// In a sanitizer build the sanitizer owns the allocator: nothing is replaced,
// isAvailable() is false and the counts stay 0.
namespace allocations {

struct Counts
{
    // Outside the driver:
    std::uint64_t news = 0;    // operator new, new[], all variants
    std::uint64_t mallocs = 0; // malloc, calloc, realloc, aligned allocations
    // Either kind, called from the driver's code.
    std::uint64_t driver = 0;

    std::uint64_t program() const { return news + mallocs; }
};

bool isAvailable();

// Arms or disarms the calling thread.
void arm();
void disarm();

// What armed threads have allocated since the program started.
Counts counts();

// Backtraces of counted allocations on stderr.
void setTracing(bool on);

// Looks up where the driver's libraries are loaded. Call it once a GL context
// exists (the driver is loaded with the first one); until then every
// allocation counts as the program's.
void noteDriverLibraries();

// Arms the calling thread for its lifetime and tells what it counted.
class Scope
{
public:
    Scope();
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

    Counts counted() const;

private:
    Counts m_start;
};

} // namespace allocations

extern "C" void mavle_allocation_counted(void);
