# Cross build for 64-bit Windows with Debian's MinGW-w64 compiler, the POSIX
# threading variant (std::thread and friends over winpthreads). scripts/windows
# passes VRESK_WINDOWS_DEPS, the prefix its own builds of SDL2, zlib and
# libpng were installed into; nothing is looked up on the host otherwise.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VRESK_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VRESK_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VRESK_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VRESK_MINGW}-windres)
set(CMAKE_AR ${VRESK_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${VRESK_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

# Try-compiles re-read this file: hand them the prefix as well.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VRESK_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${VRESK_MINGW})
if(VRESK_WINDOWS_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${VRESK_WINDOWS_DEPS})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One executable without runtime DLLs: the compiler's C++ and thread
# libraries are linked in statically.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests and tools run under Wine; CTest and CMake's test discovery put the
# emulator before every Windows executable they start.
if(EXISTS /usr/lib/wine/wine64)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
endif()
