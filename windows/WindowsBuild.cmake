# What the Windows build adds (included by the top-level CMakeLists.txt when cross-compiling
# for Windows): tests run under Wine in a prefix inside the build folder, and the program gets
# the editor's icon as its resource and starts without a console window.
enable_language(RC)
include(HostTools)

find_program(PELKAR_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(PELKAR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${PROJECT_SOURCE_DIR}/windows/wine-run;${CMAKE_BINARY_DIR}/wine-prefix)
elseif(NOT DEFINED BUILD_TESTING OR BUILD_TESTING)
  message(FATAL_ERROR "Wine not found: the Windows build's tests run under it (make setup "
                      "installs wine64), or configure with -DBUILD_TESTING=OFF")
endif()

pelkar_host_tool(make_icon ${PROJECT_SOURCE_DIR}/windows/make_icon.cpp)

include(${PROJECT_SOURCE_DIR}/windows/Resources.cmake)

# pelkar_windows_program(TARGET): the editor's icon, version and manifest as the .exe's
# resources, and the GUI subsystem.
function(pelkar_windows_program target)
  pelkar_windows_resources(${target} "Pelkar Editor"
    MANIFEST ${PROJECT_SOURCE_DIR}/windows/pelkar-editor.manifest.in)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
endfunction()
