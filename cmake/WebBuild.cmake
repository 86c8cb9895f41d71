# The browser build (included by the top-level CMakeLists.txt when building with
# cmake/emscripten.cmake): the editor alone, as pelkar-editor.js and pelkar-editor.wasm beside
# the page of web/ (index.html, page.js) in the build folder. C++ exceptions are on everywhere
# (without them emscripten links a library whose catch blocks never run). The levels live in
# the browser's IndexedDB through IDBFS, mounted by the page before the program starts; the
# page's arguments start the editor in its window, which the page scales.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The static SDL libraries go by the names the shared ones have on Linux.
foreach(library SDL2 SDL2_ttf)
  if(NOT TARGET ${library}::${library} AND TARGET ${library}::${library}-static)
    add_library(${library}::${library} ALIAS ${library}::${library}-static)
  endif()
endforeach()

add_subdirectory(level)
add_subdirectory(assets)
add_subdirectory(pixels)
add_subdirectory(arguments)
add_subdirectory(platform)
add_subdirectory(toolkit)
add_subdirectory(application)
add_subdirectory(drawing)
add_subdirectory(screen)
add_subdirectory(ui)
add_subdirectory(app)

target_link_options(pelkar-editor PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=FS,IDBFS,ccall -sEXPORTED_FUNCTIONS=_main,_malloc,_free)

# The page (index.html, page.js and its zip writer zip.js), copied beside the program.
set(web_page_files ${PROJECT_SOURCE_DIR}/web/index.html ${PROJECT_SOURCE_DIR}/web/page.js
    ${PROJECT_SOURCE_DIR}/web/zip.js)
add_custom_target(web_page ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${web_page_files} ${PROJECT_BINARY_DIR}
  DEPENDS ${web_page_files}
  VERBATIM)

# The plain SDL page the benchmarks measure the editor's page beside (bench/web), built the same
# way; not part of the page.
add_executable(web_plain EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/bench/web/plain.cpp)
target_link_libraries(web_plain PRIVATE SDL2::SDL2)
set_target_properties(web_plain PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/plain)
target_link_options(web_plain PRIVATE -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web)
add_custom_command(TARGET web_plain POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/bench/web/plain.html
          ${PROJECT_BINARY_DIR}/plain/index.html
  VERBATIM)
