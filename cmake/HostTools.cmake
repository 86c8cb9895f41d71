# Programs that run during a cross build (embedding the pictures, writing the icon) are compiled
# for the build machine with its own C++ compiler, as a custom command, so that they are rebuilt
# when their source changes.
find_program(PELKAR_HOST_CXX NAMES c++ g++ clang++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)

# pelkar_host_tool(NAME SOURCE): builds SOURCE into ${CMAKE_BINARY_DIR}/host/NAME and sets
# NAME_path to that file, which custom commands list in COMMAND and DEPENDS.
function(pelkar_host_tool name source)
  set(output ${CMAKE_BINARY_DIR}/host/${name})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
    COMMAND ${PELKAR_HOST_CXX} -std=c++20 -O2 -Wall -Wextra -o ${output} ${source}
    DEPENDS ${source}
    COMMENT "Building ${name} for the build machine"
    VERBATIM)
  set(${name}_path ${output} PARENT_SCOPE)
endfunction()
