# pelkar_system_sources(VARIABLE): keeps in the source list VARIABLE the files of the system the
# build is for. NameWindows.cpp is the Windows version of Name.cpp (or a Windows file of its own
# when there is no Name.cpp): building for Windows it takes Name.cpp's place, elsewhere it is
# left out. The one way every folder chooses its per-system files.
function(pelkar_system_sources variable)
  set(sources ${${variable}})
  set(windows_sources ${sources})
  list(FILTER windows_sources INCLUDE REGEX "Windows\\.cpp$")
  if(WIN32)
    foreach(windows_source IN LISTS windows_sources)
      string(REGEX REPLACE "Windows\\.cpp$" ".cpp" replaced ${windows_source})
      list(REMOVE_ITEM sources ${replaced})
    endforeach()
  else()
    list(REMOVE_ITEM sources ${windows_sources})
  endif()
  set(${variable} ${sources} PARENT_SCOPE)
endfunction()
