# The machinery behind cmake/Targets.cmake: one static library per folder, declared bottom to
# top, each linking exactly the libraries and packages its line names, and the check that no
# library reaches past them (cmake/check_layers.py).
#
#   zv_library(<name> <folder below src/> [USES <library>...] [PACKAGES <target>...])
#
# makes target zv_<name> from every .cpp / .c below the folder (an interface library while there
# is none, so the layers above still link through it). USES may name only libraries declared on
# earlier lines: a later one would be a back-edge, and the configure step stops.
#
#   zv_check_layers()
#
# writes ${CMAKE_BINARY_DIR}/zv_layers.json (each library's folder, uses, reach and archive) and
# stops the configure step when a library's sources or headers include a file of a library its
# line does not name. The test build.Layers_test runs the same check on the tree as it is then, and
# reads the built archives for calls into libraries out of reach.

set_property(GLOBAL PROPERTY ZV_LIBRARIES "")
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(ZV_CHECK_LAYERS ${CMAKE_CURRENT_LIST_DIR}/check_layers.py)

function(zv_library name dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "USES;PACKAGES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zv_library(${name}): unexpected ${arg_UNPARSED_ARGUMENTS}")
  endif()
  get_property(declared GLOBAL PROPERTY ZV_LIBRARIES)
  if(name IN_LIST declared)
    message(FATAL_ERROR "zv_library(${name}) is declared twice")
  endif()
  set(reach ${name})
  set(links "")
  foreach(use IN LISTS arg_USES)
    if(NOT use IN_LIST declared)
      message(FATAL_ERROR "library ${name} uses ${use}, which is not declared on a line above it: "
                          "a library may only use the layers below it")
    endif()
    get_property(sub GLOBAL PROPERTY ZV_REACH_${use})
    list(APPEND reach ${sub})
    list(APPEND links zv_${use})
  endforeach()
  list(REMOVE_DUPLICATES reach)
  set_property(GLOBAL APPEND PROPERTY ZV_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY ZV_REACH_${name} ${reach})
  set_property(GLOBAL PROPERTY ZV_USES_${name} ${arg_USES})
  set_property(GLOBAL PROPERTY ZV_FOLDER_${name} ${dir})
  set_property(GLOBAL APPEND PROPERTY ZV_PACKAGES ${arg_PACKAGES})

  set(root ${CMAKE_SOURCE_DIR}/src/${dir})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${root}/*.cpp ${root}/*.c)
  if(srcs)
    add_library(zv_${name} STATIC ${srcs})
    set_target_properties(zv_${name} PROPERTIES ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    target_include_directories(zv_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(zv_${name} PUBLIC ${links} ${arg_PACKAGES})
    set_property(GLOBAL APPEND PROPERTY ZV_ARCHIVES ${name})
    set_property(GLOBAL PROPERTY ZV_ARCHIVE_${name}
                 ${CMAKE_BINARY_DIR}/${CMAKE_STATIC_LIBRARY_PREFIX}zv_${name}${CMAKE_STATIC_LIBRARY_SUFFIX})
  else()
    add_library(zv_${name} INTERFACE)
    target_include_directories(zv_${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(zv_${name} INTERFACE ${links} ${arg_PACKAGES})
  endif()
endfunction()

function(_zv_json_list out)
  set(items "")
  foreach(item IN LISTS ARGN)
    list(APPEND items "\"${item}\"")
  endforeach()
  list(JOIN items ", " joined)
  set(${out} "[${joined}]" PARENT_SCOPE)
endfunction()

function(zv_check_layers)
  get_property(libraries GLOBAL PROPERTY ZV_LIBRARIES)
  set(entries "")
  foreach(lib IN LISTS libraries)
    get_property(dir GLOBAL PROPERTY ZV_FOLDER_${lib})
    get_property(uses GLOBAL PROPERTY ZV_USES_${lib})
    get_property(reach GLOBAL PROPERTY ZV_REACH_${lib})
    get_property(archive GLOBAL PROPERTY ZV_ARCHIVE_${lib})
    _zv_json_list(uses_json ${uses})
    _zv_json_list(reach_json ${reach})
    list(APPEND entries "  \"${lib}\": {\"folder\": \"${dir}\", \"uses\": ${uses_json}, \"reach\": ${reach_json}, \"archive\": \"${archive}\"}")
  endforeach()
  list(JOIN entries ",\n" body)
  # Written only when it changes, so configuring again makes nothing out of date.
  set(layers ${CMAKE_BINARY_DIR}/zv_layers.json)
  file(CONFIGURE OUTPUT ${layers} CONTENT "{\n${body}\n}\n")
  execute_process(COMMAND ${Python3_EXECUTABLE} ${ZV_CHECK_LAYERS} includes ${layers} ${CMAKE_SOURCE_DIR}/src
                  RESULT_VARIABLE failed OUTPUT_VARIABLE report ERROR_VARIABLE report)
  if(failed)
    message(FATAL_ERROR "${report}")
  endif()
endfunction()
