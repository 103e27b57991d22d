// The module is built without exception handling: WebAssembly in this
// toolchain has no unwinding, and its C++ library none either. The core's
// code is shared with the programs and keeps its throws; in the module each
// one ends the module's run, as an exception that nothing catches ends a
// program. None is reached by the exports' own use: the demodulator's rate
// is checked before it is made, and a log in memory cannot fail to be read.

#include <cstdio>
#include <cstdlib>

extern "C" {

void* __cxa_allocate_exception(unsigned long size) noexcept { return std::malloc(size); }

[[noreturn]] void __cxa_throw(void*, void*, void (*)(void*)) {
    std::fputs("orbilog.wasm: an internal error ended the run\n", stderr);
    std::abort();
}

}
