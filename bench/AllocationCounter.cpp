/*
 * Counts the heap allocations of armed threads by standing in for the C allocation functions and
 * operator new and delete, which forward to glibc's allocator. Each allocating replacement first
 * passes its caller's address to note(), which adds one to a counter if the calling thread is
 * armed. Callers whose code lies in a graphics driver library go to a counter of their own, so
 * noteDriverLibraries() has to fill the address table before counting starts. A Scope remembers
 * the counters, arms its thread and later gives the difference. Arming is per thread, but the
 * counters and tracing are shared by the whole process.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <link.h>
#include <new>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_MEMORY__)
// The sanitizers put their own allocator behind these same functions, so the replacements are left
// out and the counts stay at zero.
#define MAVLE_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define MAVLE_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef MAVLE_COUNT_ALLOCATIONS
#define MAVLE_COUNT_ALLOCATIONS 1
#endif

namespace {

std::atomic<std::uint64_t> g_news{0};
std::atomic<std::uint64_t> g_mallocs{0};
// Takes the driver's calls of either kind, so one allocation adds to just one of the three
// counters.
std::atomic<std::uint64_t> g_driver{0};

// Address ranges of the driver's loaded segments, written once before any
// thread is armed.
struct Range
{
    std::uintptr_t begin;
    // One past the last byte: the range holds begin but not end.
    std::uintptr_t end;
};
// Segments found once the table is full are left out, and calls from them count as the program's.
constexpr int maxRanges = 64;
Range g_driverRanges[maxRanges];
std::atomic<int> g_driverRangeCount{0};

// Tests the immediate caller alone. An allocation the driver causes through another library, such
// as libc's strdup, is not counted as the driver's.
[[maybe_unused]] bool inDriver(const void *address)
{
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    // Pairs with the release store in noteDriverLibraries(): whoever sees the count also sees the
    // ranges filled in before it.
    const int count = g_driverRangeCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i) {
        if (a >= g_driverRanges[i].begin && a < g_driverRanges[i].end)
            return true;
    }
    return false;
}
std::atomic<bool> g_tracing{false};
// Initial-exec TLS of the executable itself: reading it never allocates.
thread_local bool t_armed = false;
// Set while note() does its own work. A trace may itself allocate, and without this flag that
// allocation would enter note() again and again.
[[maybe_unused]] thread_local bool t_inHook = false;

} // namespace

// Not inlined and not removed, so that a debugger can stop in it.
extern "C" __attribute__((noinline, used)) void mavle_allocation_counted(void)
{
    // clang-format 14 would break the empty operand lists apart.
    // clang-format off
    asm volatile("" ::: "memory");
    // clang-format on
}

namespace {

#if MAVLE_COUNT_ALLOCATIONS
// Writes straight to the descriptor, since stdio could allocate a buffer in the middle of
// reporting an allocation.
void writeText(const char *text)
{
    const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

// Takes the digits lowest first and then turns them round: 307 is gathered as 7, 0, 3. The loop
// runs at least once, so zero prints as "0". A 64-bit value has at most 20 digits, which leaves
// room for the terminator.
void writeNumber(std::size_t value)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    char text[24];
    for (int i = 0; i < n; ++i)
        text[i] = digits[n - 1 - i];
    text[n] = '\0';
    writeText(text);
}

// Runs before the memory is requested, so a request that then fails is counted too. The size
// serves only the trace.
inline void note(std::atomic<std::uint64_t> &counter, const char *kind, std::size_t size,
                 const void *caller)
{
    if (!t_armed || t_inHook)
        return;
    const bool driver = inDriver(caller);
    (driver ? g_driver : counter).fetch_add(1, std::memory_order_relaxed);
    t_inHook = true;
    mavle_allocation_counted();
    if (g_tracing.load(std::memory_order_relaxed)) {
        writeText("allocation: ");
        writeText(kind);
        writeText(" ");
        writeNumber(size);
        writeText(driver ? " bytes, by the driver\n" : " bytes\n");
        // The trace keeps at most 48 frames. backtrace_symbols_fd() writes the names directly,
        // where backtrace_symbols() would allocate its result.
        void *frames[48];
        const int depth = ::backtrace(frames, 48);
        ::backtrace_symbols_fd(frames, depth, STDERR_FILENO);
    }
    t_inHook = false;
}
#endif

} // namespace

namespace allocations {

bool isAvailable()
{
    return MAVLE_COUNT_ALLOCATIONS != 0;
}

// Arming is a flag and not a depth: after two calls, a single disarm() stops the counting on this
// thread.
void arm()
{
    t_armed = true;
}

void disarm()
{
    t_armed = false;
}

// The three counters are read one after another, so the values need not belong to one moment while
// other armed threads allocate.
Counts counts()
{
    Counts c;
    c.news = g_news.load(std::memory_order_relaxed);
    c.mallocs = g_mallocs.load(std::memory_order_relaxed);
    c.driver = g_driver.load(std::memory_order_relaxed);
    return c;
}

void setTracing(bool on)
{
#if MAVLE_COUNT_ALLOCATIONS
    if (on) {
        // backtrace() loads libgcc on its first call, which allocates: do
        // that now, unarmed.
        void *frame[1];
        ::backtrace(frame, 1);
    }
#endif
    // Raised only after the warm-up call above, so that call's own allocations are not traced.
    g_tracing.store(on, std::memory_order_relaxed);
}

namespace {

// Matches a part anywhere in the path, so "/dri/" takes in each library under such a folder and
// "libGL.so" also fits a name with a version behind it.
bool isDriverLibrary(const char *path)
{
    static const char *const parts[] = {"/dri/", "libLLVM", "libgallium", "libGLX_mesa", "libglapi",
                                        "libGLdispatch", "libGLX.so", "libGL.so", "libEGL"};
    for (const char *part : parts) {
        if (std::strstr(path, part))
            return true;
    }
    return false;
}

// Called by dl_iterate_phdr() for each loaded object. Returning zero lets the walk go on, even
// past a library that does not match.
int addDriverRanges(dl_phdr_info *info, std::size_t, void *data)
{
    int &count = *static_cast<int *>(data);
    if (!info->dlpi_name || !isDriverLibrary(info->dlpi_name))
        return 0;
    for (int i = 0; i < info->dlpi_phnum && count < maxRanges; ++i) {
        const ElfW(Phdr) &segment = info->dlpi_phdr[i];
        // A return address points into code, so only loaded, executable segments can hold a
        // caller.
        if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X))
            continue;
        // Segment addresses are relative to where the library was loaded: a base of 0x70000000 and
        // an offset of 0x1000 give 0x70001000.
        const std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
        g_driverRanges[count++] = {begin, begin + segment.p_memsz};
    }
    return 0;
}

} // namespace

// Sees only the libraries loaded at the time of the call, so the driver must be loaded first. The
// table is filled from its start again on each call.
void noteDriverLibraries()
{
    int count = 0;
    dl_iterate_phdr(addDriverRanges, &count);
    g_driverRangeCount.store(count, std::memory_order_release);
}

// The starting counts are taken before the thread is armed.
Scope::Scope()
    : m_start(counts())
{
    arm();
}

// Disarms the thread outright, so an inner Scope that ends also stops the counting of an outer one
// on the same thread.
Scope::~Scope()
{
    disarm();
}

// Can be read while the scope is still counting. With 10 news at the start and 14 now it gives 4,
// including those of other armed threads.
Counts Scope::counted() const
{
    const Counts now = counts();
    Counts c;
    c.news = now.news - m_start.news;
    c.mallocs = now.mallocs - m_start.mallocs;
    c.driver = now.driver - m_start.driver;
    return c;
}

} // namespace allocations

#if MAVLE_COUNT_ALLOCATIONS

// glibc's allocator under its own names: what the replacements below forward
// to, so that memory from either side can be freed by the other.
// NOLINTBEGIN(bugprone-reserved-identifier): glibc's names, declared as glibc exports them
extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *pointer, std::size_t size);
void __libc_free(void *pointer);
void *__libc_memalign(std::size_t alignment, std::size_t size);
void *__libc_valloc(std::size_t size);
void *__libc_pvalloc(std::size_t size);
}
// NOLINTEND(bugprone-reserved-identifier)

// ---- The C allocation functions --------------------------------------------

extern "C" {

void *malloc(std::size_t size)
{
    // The return address is taken here, in the replacement itself: inside a helper it could name
    // this function instead of the code that asked for memory.
    note(g_mallocs, "malloc", size, __builtin_return_address(0));
    return __libc_malloc(size);
}

void *calloc(std::size_t count, std::size_t size)
{
    note(g_mallocs, "calloc", count * size, __builtin_return_address(0));
    return __libc_calloc(count, size);
}

void *realloc(void *pointer, std::size_t size)
{
    note(g_mallocs, "realloc", size, __builtin_return_address(0));
    return __libc_realloc(pointer, size);
}

// Frees are not counted, only forwarded.
void free(void *pointer)
{
    __libc_free(pointer);
}

void *memalign(std::size_t alignment, std::size_t size)
{
    note(g_mallocs, "memalign", size, __builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

void *aligned_alloc(std::size_t alignment, std::size_t size)
{
    note(g_mallocs, "aligned_alloc", size, __builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

int posix_memalign(void **result, std::size_t alignment, std::size_t size)
{
    // The alignment must be a power of two and a multiple of the pointer size. With 8-byte
    // pointers 16 passes, 4 fails the second test, and 24 fails the last because 24 & 23 is 16. A
    // refused call is not counted.
    if (alignment == 0 || alignment % sizeof(void *) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    note(g_mallocs, "posix_memalign", size, __builtin_return_address(0));
    void *pointer = __libc_memalign(alignment, size);
    // The error is the return value, and the caller's pointer stays untouched.
    if (!pointer)
        return ENOMEM;
    *result = pointer;
    return 0;
}

void *valloc(std::size_t size)
{
    note(g_mallocs, "valloc", size, __builtin_return_address(0));
    return __libc_valloc(size);
}

void *pvalloc(std::size_t size)
{
    note(g_mallocs, "pvalloc", size, __builtin_return_address(0));
    return __libc_pvalloc(size);
}

} // extern "C"

// ---- operator new and delete -------------------------------------------------

namespace {

// Calls glibc's functions directly rather than the malloc above, so that one operator new is not
// counted a second time as a malloc.
void *allocate(std::size_t size, std::size_t alignment)
{
    // operator new must return a usable, non-null pointer even for zero bytes.
    if (size == 0)
        size = 1;
    for (;;) {
        // malloc already aligns for max_align_t. Where that is 16, an alignment of 16 goes to
        // malloc and 64 to memalign.
        void *pointer = alignment > alignof(std::max_align_t) ? __libc_memalign(alignment, size)
                                                              : __libc_malloc(size);
        if (pointer)
            return pointer;
        // The handler may free some memory, after which the loop tries again, or throw to end it.
        // It is fetched anew each time because a handler may install another.
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void *allocateCounted(std::size_t size, std::size_t alignment, const char *kind, const void *caller)
{
    note(g_news, kind, size, caller);
    return allocate(size, alignment);
}

void *allocateNoThrow(std::size_t size, std::size_t alignment, const char *kind,
                      const void *caller) noexcept
{
    note(g_news, kind, size, caller);
    // Also catches what a new handler throws, since an exception leaving a noexcept function would
    // end the program.
    try {
        return allocate(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

constexpr std::size_t plain = alignof(std::max_align_t);

} // namespace

void *operator new(std::size_t size)
{
    return allocateCounted(size, plain, "operator new", __builtin_return_address(0));
}

void *operator new[](std::size_t size)
{
    return allocateCounted(size, plain, "operator new[]", __builtin_return_address(0));
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return allocateNoThrow(size, plain, "operator new(nothrow)", __builtin_return_address(0));
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return allocateNoThrow(size, plain, "operator new[](nothrow)", __builtin_return_address(0));
}

void *operator new(std::size_t size, std::align_val_t alignment)
{
    return allocateCounted(size, std::size_t(alignment), "operator new(aligned)", __builtin_return_address(0));
}

void *operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocateCounted(size, std::size_t(alignment), "operator new[](aligned)", __builtin_return_address(0));
}

void *operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return allocateNoThrow(size, std::size_t(alignment), "operator new(aligned, nothrow)", __builtin_return_address(0));
}

void *operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return allocateNoThrow(size, std::size_t(alignment), "operator new[](aligned, nothrow)", __builtin_return_address(0));
}

// This and the other forms of delete can ignore size and alignment, because glibc frees blocks
// from malloc and memalign alike.
void operator delete(void *pointer) noexcept
{
    __libc_free(pointer);
}

void operator delete[](void *pointer) noexcept
{
    __libc_free(pointer);
}

void operator delete(void *pointer, const std::nothrow_t &) noexcept
{
    __libc_free(pointer);
}

void operator delete[](void *pointer, const std::nothrow_t &) noexcept
{
    __libc_free(pointer);
}

void operator delete(void *pointer, std::size_t) noexcept
{
    __libc_free(pointer);
}

void operator delete[](void *pointer, std::size_t) noexcept
{
    __libc_free(pointer);
}

void operator delete(void *pointer, std::align_val_t) noexcept
{
    __libc_free(pointer);
}

void operator delete[](void *pointer, std::align_val_t) noexcept
{
    __libc_free(pointer);
}

void operator delete(void *pointer, std::align_val_t, const std::nothrow_t &) noexcept
{
    __libc_free(pointer);
}

void operator delete[](void *pointer, std::align_val_t, const std::nothrow_t &) noexcept
{
    __libc_free(pointer);
}

void operator delete(void *pointer, std::size_t, std::align_val_t) noexcept
{
    __libc_free(pointer);
}

void operator delete[](void *pointer, std::size_t, std::align_val_t) noexcept
{
    __libc_free(pointer);
}

#endif // MAVLE_COUNT_ALLOCATIONS
