# Cross build for 64-bit Windows with MinGW-w64 (Debian: g++-mingw-w64-x86-64).
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The programs are linked with a static runtime, so that an .exe needs no
# DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The POSIX threads variant of the compilers: GoogleTest needs std::mutex,
# which the win32 threads variant lacks. winpthread is linked in statically.
set(ORBILOG_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ORBILOG_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORBILOG_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ORBILOG_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ORBILOG_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config looks for Windows libraries only, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${ORBILOG_MINGW_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests run under Wine when it is there.
find_program(ORBILOG_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(ORBILOG_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORBILOG_WINE})
endif()
