# The folders' layering as a check: which folder's code may include which other folder's headers,
# and which folders may include SDL. Every .h and .cpp of every folder named below is read, and
# an include that runs back up (a folder's `#include "other/..."` where `other` is not among
# those it may use) stops the build. Run with `cmake -DSOURCE_DIR=<tree> -P IncludeLayers.cmake`;
# the build runs it in its `include_layers` target and CTest as the test `include_layers`.
#
cmake_minimum_required(VERSION 3.25)

# Each line: a folder, then the folders it may include besides itself, lowest first.
set(layers
  "level"
  "assets"
  "pixels"
  "arguments level"
  "platform level pixels assets"
  "toolkit platform pixels"
  "application toolkit platform pixels"
  "drawing level pixels assets"
  "screen application toolkit platform drawing level pixels"
  "ui screen application toolkit platform drawing level pixels"
  "app ui screen application toolkit platform drawing level pixels arguments assets"
  "tool drawing level pixels arguments assets")
# The folders whose code may include SDL's headers: the system seam, and the loop that pumps
# SDL's events into the toolkit.
set(sdl_folders platform application)
list(JOIN sdl_folders " and " sdl_folder_names)

if(NOT SOURCE_DIR)
  get_filename_component(SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
endif()

set(folders)
foreach(line IN LISTS layers)
  string(REPLACE " " ";" line ${line})
  list(GET line 0 folder)
  list(APPEND folders ${folder})
  set(allowed_${folder} ${line})
endforeach()

set(faults)
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
    foreach(line IN LISTS includes)
      if(line MATCHES "#[ \t]*include[ \t]*\"([A-Za-z_]+)/")
        set(included ${CMAKE_MATCH_1})
        if(included IN_LIST folders AND NOT included IN_LIST allowed_${folder})
          list(APPEND faults "${name}: ${folder}/ may not include ${included}/ (${line})")
        endif()
      elseif(line MATCHES "#[ \t]*include[ \t]*[<\"](SDL[A-Za-z_0-9]*\\.h)"
             AND NOT folder IN_LIST sdl_folders)
        list(APPEND faults "${name}: only ${sdl_folder_names} may include SDL (${line})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " report)
  message(FATAL_ERROR "Includes that run against the folders' layering "
                      "(cmake/IncludeLayers.cmake):\n  ${report}")
endif()
