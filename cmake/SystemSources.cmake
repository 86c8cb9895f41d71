# pelkar_system_sources(VARIABLE): keeps in the source list VARIABLE the files of the system the
# build is for. NameWindows.cpp is the Windows version of Name.cpp and NameWeb.cpp its browser
# version (or a file of that system's own when there is no Name.cpp): building for that system
# it takes Name.cpp's place, elsewhere it is left out. The one way every folder chooses its
# per-system files.
function(pelkar_system_sources variable)
  set(sources ${${variable}})
  if(WIN32)
    set(this_system Windows)
  elseif(EMSCRIPTEN)
    set(this_system Web)
  else()
    set(this_system "")
  endif()
  foreach(system Windows Web)
    set(system_sources ${sources})
    list(FILTER system_sources INCLUDE REGEX "${system}\\.cpp$")
    foreach(system_source IN LISTS system_sources)
      if(system STREQUAL this_system)
        string(REGEX REPLACE "${system}\\.cpp$" ".cpp" replaced ${system_source})
        list(REMOVE_ITEM sources ${replaced})
      else()
        list(REMOVE_ITEM sources ${system_source})
      endif()
    endforeach()
  endforeach()
  set(${variable} ${sources} PARENT_SCOPE)
endfunction()
