# External libraries, all from Debian packages (scripts/setup-deps installs them).
# Everything is found by name, never by a multiarch path: the product targets arm64.

find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)

function(zv_find_lib var)
  find_library(${var} NAMES ${ARGN} REQUIRED)
endfunction()

# LuaJIT only: the plain Lua 5.1 headers and library are on the machine too, and the
# wrong one would win silently. Never add /usr/include/lua5.1 or -llua5.1.
# luajit.h exists only in LuaJIT's own include folder, so finding it (and lua.h beside it)
# can never pick the plain Lua headers; pkg-config's folder is only a hint.
pkg_check_modules(PC_LUAJIT QUIET luajit)
find_path(ZV_LUAJIT_INCLUDE luajit.h HINTS ${PC_LUAJIT_INCLUDE_DIRS} PATH_SUFFIXES luajit-2.1 REQUIRED)
if(NOT EXISTS ${ZV_LUAJIT_INCLUDE}/lua.h OR ZV_LUAJIT_INCLUDE MATCHES "lua5\\.[0-9]")
  message(FATAL_ERROR "no LuaJIT include folder with lua.h: ${ZV_LUAJIT_INCLUDE}")
endif()
find_library(ZV_LUAJIT_LIB NAMES luajit-5.1 HINTS ${PC_LUAJIT_LIBRARY_DIRS} REQUIRED)
if(ZV_LUAJIT_LIB MATCHES "liblua5\\.[0-9]")
  message(FATAL_ERROR "the plain Lua library was found in place of LuaJIT: ${ZV_LUAJIT_LIB}")
endif()
add_library(dep_luajit INTERFACE)
target_include_directories(dep_luajit SYSTEM INTERFACE ${ZV_LUAJIT_INCLUDE})
target_link_libraries(dep_luajit INTERFACE ${ZV_LUAJIT_LIB} ${CMAKE_DL_LIBS} m)

# tolua++ ships a static archive only (outside the multiarch folder).
find_path(ZV_TOLUA_INCLUDE tolua++.h REQUIRED)
find_library(ZV_TOLUA_LIB NAMES libtolua++5.1.a tolua++5.1 REQUIRED)
# LuaSocket's core and lua-cjson: linkable openers (declared by us in extern "C").
find_library(ZV_LUASOCKET_LIB NAMES liblua5.1-socket.a lua5.1-socket REQUIRED)
find_library(ZV_CJSON_LIB NAMES lua5.1-cjson REQUIRED)
find_library(ZV_BITOP_ARCHIVE NAMES liblua5.1-bitop.a REQUIRED)

# LuaBitOp's opener collides with LuaJIT's own luaopen_bit: rename it into the build folder.
find_program(ZV_OBJCOPY NAMES objcopy REQUIRED)
find_program(ZV_AR NAMES ar REQUIRED)
set(ZV_BITOP_CUSTOM ${CMAKE_BINARY_DIR}/bitop/libbitop_custom.a)
add_custom_command(
  OUTPUT ${ZV_BITOP_CUSTOM}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bitop
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/bitop ${ZV_AR} x ${ZV_BITOP_ARCHIVE} bit.o
  COMMAND ${ZV_OBJCOPY} --redefine-sym luaopen_bit=luaopen_bit_custom ${CMAKE_BINARY_DIR}/bitop/bit.o ${CMAKE_BINARY_DIR}/bitop/bit_custom.o
  COMMAND ${CMAKE_COMMAND} -E rm -f ${ZV_BITOP_CUSTOM}
  COMMAND ${ZV_AR} rcs ${ZV_BITOP_CUSTOM} ${CMAKE_BINARY_DIR}/bitop/bit_custom.o
  DEPENDS ${ZV_BITOP_ARCHIVE}
  COMMENT "Renaming LuaBitOp's opener to luaopen_bit_custom")
add_custom_target(bitop_custom DEPENDS ${ZV_BITOP_CUSTOM})
add_library(dep_bitop STATIC IMPORTED GLOBAL)
set_target_properties(dep_bitop PROPERTIES IMPORTED_LOCATION ${ZV_BITOP_CUSTOM})
add_dependencies(dep_bitop bitop_custom)

add_library(dep_lua INTERFACE)
target_include_directories(dep_lua SYSTEM INTERFACE ${ZV_TOLUA_INCLUDE})
target_link_libraries(dep_lua INTERFACE ${ZV_TOLUA_LIB} ${ZV_LUASOCKET_LIB} dep_bitop ${ZV_CJSON_LIB} dep_luajit)

# Storage and transfers.
find_path(ZV_LZ4_INCLUDE lz4.h REQUIRED)
zv_find_lib(ZV_LZ4_LIB lz4)
find_path(ZV_MINIZIP_INCLUDE unzip.h PATH_SUFFIXES minizip REQUIRED)
zv_find_lib(ZV_MINIZIP_LIB minizip)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)

# Formats.
find_path(ZV_INIH_INCLUDE ini.h REQUIRED)
zv_find_lib(ZV_INIH_LIB inih)
find_path(ZV_RAPIDXML_INCLUDE rapidxml.hpp PATH_SUFFIXES rapidxml REQUIRED)
find_path(ZV_TINYXML2_INCLUDE tinyxml2.h REQUIRED)
zv_find_lib(ZV_TINYXML2_LIB tinyxml2)
find_path(ZV_AMRNB_INCLUDE interf_enc.h PATH_SUFFIXES opencore-amrnb REQUIRED)
zv_find_lib(ZV_AMRNB_LIB opencore-amrnb)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
# ASTC images the graphics device cannot take are decoded on the processor.
find_path(ZV_ASTCENC_INCLUDE astcenc.h REQUIRED)
zv_find_lib(ZV_ASTCENC_LIB astcenc)

# The 2D labels' glyphs: FreeType, and on this desktop the fonts of Debian's packages stand in
# for the application package's font files (see cmake/DesktopAssets.cmake).
find_package(Freetype REQUIRED)

# OpenGL ES and EGL (Mesa's software renderer headless on the build machine).
find_path(ZV_EGL_INCLUDE EGL/egl.h REQUIRED)
find_path(ZV_GLES_INCLUDE GLES3/gl3.h REQUIRED)
zv_find_lib(ZV_EGL_LIB EGL)
zv_find_lib(ZV_GLES_LIB GLESv2)

# Navigation meshes: building (Recast) and queries (Detour).
find_path(ZV_RECAST_INCLUDE DetourNavMesh.h PATH_SUFFIXES recastnavigation REQUIRED)
zv_find_lib(ZV_RECAST_LIB Recast)
zv_find_lib(ZV_DETOUR_LIB Detour)

# One interface target per package, named on the lines of cmake/Targets.cmake that use it.
function(zv_package name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "INCLUDE;LINK")
  add_library(${name} INTERFACE)
  if(arg_INCLUDE)
    target_include_directories(${name} SYSTEM INTERFACE ${arg_INCLUDE})
  endif()
  if(arg_LINK)
    target_link_libraries(${name} INTERFACE ${arg_LINK})
  endif()
endfunction()
zv_package(dep_threads LINK Threads::Threads)
zv_package(dep_zlib LINK ZLIB::ZLIB)
zv_package(dep_lz4 INCLUDE ${ZV_LZ4_INCLUDE} LINK ${ZV_LZ4_LIB})
zv_package(dep_minizip INCLUDE ${ZV_MINIZIP_INCLUDE} LINK ${ZV_MINIZIP_LIB} ZLIB::ZLIB)
zv_package(dep_curl LINK CURL::libcurl)
zv_package(dep_inih INCLUDE ${ZV_INIH_INCLUDE} LINK ${ZV_INIH_LIB})
zv_package(dep_rapidxml INCLUDE ${ZV_RAPIDXML_INCLUDE})
zv_package(dep_tinyxml2 INCLUDE ${ZV_TINYXML2_INCLUDE} LINK ${ZV_TINYXML2_LIB})
zv_package(dep_amrnb INCLUDE ${ZV_AMRNB_INCLUDE} LINK ${ZV_AMRNB_LIB})
zv_package(dep_png LINK PNG::PNG)
zv_package(dep_jpeg LINK JPEG::JPEG)
zv_package(dep_astcenc INCLUDE ${ZV_ASTCENC_INCLUDE} LINK ${ZV_ASTCENC_LIB})
zv_package(dep_gles INCLUDE ${ZV_EGL_INCLUDE} ${ZV_GLES_INCLUDE} LINK ${ZV_EGL_LIB} ${ZV_GLES_LIB})
zv_package(dep_freetype LINK Freetype::Freetype)
zv_package(dep_recast INCLUDE ${ZV_RECAST_INCLUDE} LINK ${ZV_RECAST_LIB} ${ZV_DETOUR_LIB})

# Tests and benchmarks: looked for only when they are built.
if(ZV_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(ZV_BUILD_BENCH)
  find_package(benchmark QUIET)
endif()
