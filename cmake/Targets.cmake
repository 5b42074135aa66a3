# The libraries, one per folder, bottom to top. Each line makes zv_<name> from every .cpp below
# its folder (new files and subfolders need no edit here) and names exactly what that library
# uses itself: libraries (USES, only from lines above) and packages of cmake/Deps.cmake
# (PACKAGES). Letting a library use another one is one word on its line. A name from a later
# line, or an #include of a library the line does not name, fails the configure step
# (cmake/Layers.cmake); the test build.Layers_test fails on a call into a library out of reach.
#
# Layers. The platform stand-ins come first and never use the system's folders (src/base
# included): android < crash, physics < runtime < engine2d (the 2D engine draws through the 3D
# runtime; both use android). Then the system, where any layer may use the stand-ins:
#   base < storage < script < ui2d < host < bindings < runtime_ext < ui < effects < library
# base holds the shared types (name hash, fixed-capacity string, sorted map, little-endian
# words); host holds the Java entry and the application host, which builds the Lua state and
# drives the 2D frame; the layers above the script runtime put their Lua registrations into the
# set-up's table of steps (script/state/LuaRegistrationSteps.h) instead of being named by it;
# library installs every subsystem's part for the shared library and the player, which is on top.
include(cmake/Layers.cmake)

zv_library(android     platform/android   PACKAGES dep_minizip)
zv_library(crash       platform/crash     USES android)
zv_library(physics     platform/physics)
zv_library(runtime     platform/runtime   USES android physics PACKAGES dep_threads dep_gles dep_recast)
zv_library(engine2d    platform/engine2d  USES runtime android PACKAGES dep_lua dep_png dep_jpeg dep_astcenc dep_curl dep_threads dep_freetype)

zv_library(base        base         USES android)
zv_library(storage     storage      USES base engine2d runtime android PACKAGES dep_zlib dep_lz4 dep_curl dep_threads)
zv_library(script      script       USES storage base engine2d runtime android PACKAGES dep_lua)
zv_library(ui2d        ui2d         USES script storage base engine2d runtime android)
zv_library(host        host         USES ui2d script storage base engine2d runtime android crash PACKAGES dep_amrnb dep_inih)
zv_library(bindings    bindings     USES host ui2d script storage base engine2d runtime android PACKAGES dep_lua)
zv_library(runtime_ext runtime_ext  USES bindings script storage base engine2d runtime android physics PACKAGES dep_lua)
zv_library(ui          ui           USES bindings host ui2d script storage base engine2d runtime android PACKAGES dep_rapidxml)
zv_library(effects     effects      USES ui bindings ui2d script storage base engine2d runtime android PACKAGES dep_rapidxml dep_tinyxml2)
zv_library(library     library      USES effects ui runtime_ext bindings host storage)

zv_check_layers()

# Programs (the player, tools, tests, benchmarks) link the whole system through this one name:
# its static libraries, or with ZV_LINK_SHARED the one shared object below. Every test program
# holds the whole system, so statically linked sanitizer builds run to gigabytes; the test command
# links theirs to the shared object (gcc's sanitizer runtimes are shared libraries themselves).
option(ZV_LINK_SHARED "Programs link the system's shared library instead of its static libraries" OFF)
if(ZV_LINK_SHARED AND ZV_FUZZ)
  message(FATAL_ERROR "ZV_LINK_SHARED cannot be used with ZV_FUZZ: clang's sanitizer runtimes live in the programs")
endif()
add_library(zv_system INTERFACE)

# The shipped artefact: every library above in one shared object that leaves nothing undefined
# (what the Java side loads); loading it installs the subsystems (src/library). Not made in the
# sanitizer builds that link their runtimes into the programs.
function(zv_add_shared_library)
  if(NOT ZV_SANITIZE STREQUAL "" AND NOT ZV_LINK_SHARED)
    return()
  endif()
  # A source that never changes: configuring must not make the library look out of date.
  set(stub ${CMAKE_BINARY_DIR}/zorvane_shared.cpp)
  file(CONFIGURE OUTPUT ${stub} CONTENT "// The shared library is made of the system's static libraries.\n")
  add_library(zorvane SHARED ${stub})
  target_link_libraries(zorvane PRIVATE zv_library)
  # Every object of every archive, wherever the archive appears on the link line.
  get_property(archives GLOBAL PROPERTY ZV_ARCHIVES)
  foreach(lib IN LISTS archives)
    set_property(TARGET zorvane PROPERTY LINK_LIBRARY_OVERRIDE_zv_${lib} WHOLE_ARCHIVE)
  endforeach()
  target_link_options(zorvane PRIVATE -Wl,--no-undefined)
endfunction()
zv_add_shared_library()

if(ZV_LINK_SHARED)
  # The shared object for the system's code; the folder of its headers and the packages its
  # libraries use, whose headers and functions programs call too.
  get_property(packages GLOBAL PROPERTY ZV_PACKAGES)
  list(REMOVE_DUPLICATES packages)
  target_include_directories(zv_system INTERFACE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(zv_system INTERFACE zorvane ${packages})
  target_compile_definitions(zv_library PRIVATE ZV_NO_INSTALL_ON_LOAD)
  target_compile_definitions(zv_system INTERFACE ZV_LINK_SHARED)
else()
  target_link_libraries(zv_system INTERFACE zv_library)
endif()
