# The resources of the Windows programs (included by windows/WindowsBuild.cmake): the editor's icon,
# made from assets/icon.bmp by the make_icon host tool, a version resource that names the product
# and the project's version, and for the editor its manifest (windows/pelkar-editor.manifest.in).
set(PELKAR_ICON ${CMAKE_BINARY_DIR}/windows/pelkar-editor.ico)
add_custom_command(
  OUTPUT ${PELKAR_ICON}
  COMMAND ${make_icon_path} ${PROJECT_SOURCE_DIR}/assets/icon.bmp ${PELKAR_ICON}
  DEPENDS ${make_icon_path} ${PROJECT_SOURCE_DIR}/assets/icon.bmp
  COMMENT "Writing the program icon"
  VERBATIM)
add_custom_target(pelkar_icon DEPENDS ${PELKAR_ICON})

# pelkar_windows_resources(TARGET DESCRIPTION [MANIFEST TEMPLATE]): compiles
# windows/resources.rc.in for TARGET, with DESCRIPTION as its file description and, when given,
# the manifest TEMPLATE (its @PELKAR_MANIFEST_VERSION@ replaced by the four-part version).
function(pelkar_windows_resources target description)
  cmake_parse_arguments(PARSE_ARGV 2 resource "" "MANIFEST" "")
  set(PELKAR_RESOURCE_TARGET ${target})
  set(PELKAR_RESOURCE_DESCRIPTION ${description})
  set(depends ${PELKAR_ICON})
  if(resource_MANIFEST)
    set(PELKAR_MANIFEST_VERSION ${PROJECT_VERSION}.0) # project(VERSION) has three parts
    set(manifest ${CMAKE_BINARY_DIR}/windows/${target}.manifest)
    configure_file(${resource_MANIFEST} ${manifest} @ONLY)
    # 1 is the manifest of a program, 24 the manifest's resource type (RT_MANIFEST).
    set(PELKAR_RESOURCE_MANIFEST "1 24 \"${manifest}\"")
    list(APPEND depends ${manifest})
  else()
    set(PELKAR_RESOURCE_MANIFEST "")
  endif()
  set(resource ${CMAKE_BINARY_DIR}/windows/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/windows/resources.rc.in ${resource} @ONLY)
  set_source_files_properties(${resource} PROPERTIES OBJECT_DEPENDS "${depends}")
  target_sources(${target} PRIVATE ${resource})
  add_dependencies(${target} pelkar_icon)
endfunction()
