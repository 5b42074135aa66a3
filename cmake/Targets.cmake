# One static library per source folder; every .cpp below the folder belongs to it, so new
# files need no edit here. All system libraries may call each other (subsystems meet both
# ways through shared types), so users link the one group target `zv_system`.

set(ZV_SYSTEM_LIBS "")

function(zv_add_library name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  if(NOT srcs)
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC dep_all)
  set(ZV_SYSTEM_LIBS ${ZV_SYSTEM_LIBS} ${name} PARENT_SCOPE)
endfunction()

macro(zv_finish_system)
  add_library(zv_system INTERFACE)
  string(REPLACE ";" "," _zv_libs "${ZV_SYSTEM_LIBS}")
  target_link_libraries(zv_system INTERFACE "$<LINK_GROUP:RESCAN,${_zv_libs}>" dep_all)
  target_include_directories(zv_system INTERFACE ${CMAKE_SOURCE_DIR}/src)
endmacro()

# The shipped artefact: every system library in one shared object that leaves nothing undefined
# (what the Java side loads). Not made in the sanitizer builds, whose runtimes live in the programs.
function(zv_add_shared_library)
  if(NOT ZV_SANITIZE STREQUAL "")
    return()
  endif()
  file(WRITE ${CMAKE_BINARY_DIR}/zorvane_shared.cpp "// The shared library is made of the system's static libraries.\n")
  add_library(zorvane SHARED ${CMAKE_BINARY_DIR}/zorvane_shared.cpp)
  string(REPLACE ";" "," _libs "${ZV_SYSTEM_LIBS}")
  target_link_libraries(zorvane PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${_libs}>" dep_all)
  target_link_options(zorvane PRIVATE -Wl,--no-undefined)
endfunction()
