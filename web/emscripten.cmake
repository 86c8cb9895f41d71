# Building for the browser with Debian's emscripten: Emscripten's own toolchain file, with
# libraries and headers searched in its system root and in the SDL2, SDL2_ttf and FreeType that
# web/third-party.sh builds into .cache/web-third-party/prefix, found first.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

get_filename_component(PELKAR_WEB_PREFIX
  "${CMAKE_CURRENT_LIST_DIR}/../.cache/web-third-party/prefix" ABSOLUTE)
list(PREPEND CMAKE_FIND_ROOT_PATH ${PELKAR_WEB_PREFIX})
list(APPEND CMAKE_PREFIX_PATH ${PELKAR_WEB_PREFIX})
# Emscripten's system root names its own SDL2 port (-sUSE_SDL=2), which this Debian package
# cannot fetch: these are the ones built here.
set(SDL2_DIR ${PELKAR_WEB_PREFIX}/lib/cmake/SDL2 CACHE PATH "")
set(SDL2_ttf_DIR ${PELKAR_WEB_PREFIX}/lib/cmake/SDL2_ttf CACHE PATH "")
