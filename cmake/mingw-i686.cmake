# Cross build for 32-bit Windows with Debian's MinGW-w64 (i686):
#   cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
# The posix thread model, for std::thread and std::mutex; the runtime (libgcc, libstdc++,
# winpthread) is linked statically, so the .exe and .dll files run without MinGW's DLLs
# beside them. GoogleTest is looked for under BRINDLE_MINGW_PREFIX, where
# scripts/windows-deps.sh builds it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

if(DEFINED ENV{BRINDLE_MINGW_PREFIX})
  set(BRINDLE_MINGW_PREFIX "$ENV{BRINDLE_MINGW_PREFIX}")
else()
  set(BRINDLE_MINGW_PREFIX /opt/brindle/mingw-i686)
endif()
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32 ${BRINDLE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Tests run through Wine when CTest runs them on Linux.
find_program(BRINDLE_WINE wine)
if(BRINDLE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BRINDLE_WINE})
endif()
