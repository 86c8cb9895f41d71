# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64). The posix
# thread model gives the C++ library its threads and clocks. Libraries and headers are searched
# only in the mingw-w64 root and in the SDL2, SDL2_ttf, FreeType and libpng that
# windows/third-party.sh builds into .cache/windows-third-party/prefix; programs are the build
# machine's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PELKAR_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PELKAR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PELKAR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PELKAR_MINGW_TRIPLE}-windres)

get_filename_component(PELKAR_WINDOWS_PREFIX
  "${CMAKE_CURRENT_LIST_DIR}/../.cache/windows-third-party/prefix" ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH /usr/${PELKAR_MINGW_TRIPLE} ${PELKAR_WINDOWS_PREFIX})
list(APPEND CMAKE_PREFIX_PATH ${PELKAR_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything linked in statically (the C and C++ runtimes and winpthread too), so that the
# program is one .exe that needs only the DLLs every Windows has; zlib (libz-mingw-w64-dev)
# ships an import library beside the static one, so find_package(ZLIB) is told which to take.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(ZLIB_USE_STATIC_LIBS ON)
