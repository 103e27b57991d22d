# Cross build to WebAssembly (wasm32-wasi) with clang 19 and Debian's WASI
# C library and libc++ (clang-19, lld-19, wasi-libc, libc++-19-dev-wasm32,
# libc++abi-19-dev-wasm32, libclang-rt-19-dev-wasm32):
#   cmake --preset web
# The module is a reactor: the page calls its exports; it has no main.
# CMake knows no WASI platform: Generic, with the settings below.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_VERSION 1)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(ORBILOG_WASI_TARGET wasm32-wasi)

set(CMAKE_C_COMPILER clang-19)
set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_C_COMPILER_TARGET ${ORBILOG_WASI_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${ORBILOG_WASI_TARGET})
set(CMAKE_AR llvm-ar-19 CACHE FILEPATH "")
set(CMAKE_RANLIB llvm-ranlib-19 CACHE FILEPATH "")

# Debian puts the WASI C library and libc++ beside the build machine's own:
# name their folders, and only those.
set(ORBILOG_WASI_INCLUDES /usr/lib/llvm-19/include/wasm32-wasi/c++/v1 /usr/include/wasm32-wasi)
set(ORBILOG_WASI_LIBS /usr/lib/llvm-19/lib/wasm32-wasi /usr/lib/wasm32-wasi)
set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES /usr/include/wasm32-wasi)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${ORBILOG_WASI_INCLUDES})
string(REPLACE ";" " -L" wasi_lib_flags "-L${ORBILOG_WASI_LIBS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${wasi_lib_flags}")
# The libraries the compiler checks try to link need no main of theirs.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} /nonexistent)
set(ENV{PKG_CONFIG_PATH} "")
