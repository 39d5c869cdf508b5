// A thread's thread_local objects are destroyed while its thread-local storage still holds them.
//
// GCC for MinGW emulates thread-local storage: libgcc keeps each thread's variables in blocks
// that a winpthreads key destructor frees, and libstdc++ destroys the thread's thread_local
// objects from the destructor of a key of its own. winpthreads calls key destructors in the
// order the keys were created. libgcc creates its key at the first thread-local access in the
// process, early in Qt's start-up, long before libstdc++ creates its key for the first
// thread_local object with a destructor. So every thread that ends frees its storage first and
// then runs its objects' destructors in the freed memory, reading it and writing into it. Qt's
// per-thread regular-expression stack, kept by every thread that matched a pattern, then frees
// whatever pointer it reads there. The runtime libraries do this on Windows itself, not only
// under Wine, whatever made the thread (QThread, std::thread, a thread pool).
//
// Registering one empty thread-exit destructor before anything touches thread-local storage
// creates libstdc++'s key first, so that the objects go before their storage. It runs as the
// first of the program's static initialisers: after the DLLs have loaded (none of them touches
// thread-local storage while loading) and before main. Every program that links the core links
// this file (see CMakeLists.txt).
#if defined(__MINGW32__) && defined(__GNUC__) && !defined(__clang__)

#include <cxxabi.h>

extern "C" {
// The symbol CMakeLists.txt names, so that the linker keeps this file.
extern const int institute_thread_exit_order;
const int institute_thread_exit_order = 1;
}

namespace {

void nothing(void *) {}

struct DestructorsFirst {
    DestructorsFirst()
    {
        static int anchor = 0;
        __cxxabiv1::__cxa_thread_atexit(nothing, &anchor, nullptr);
    }
};

__attribute__((init_priority(101))) const DestructorsFirst destructorsFirst;

} // namespace

#endif
