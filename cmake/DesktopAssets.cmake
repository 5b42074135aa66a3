# The game's font files come with its application package; on this desktop the fonts of Debian's
# packages stand in for them. The build folder gets a folder laid out as the package is
# ("assets/fonts/DroidSansFallback.ttf"), whose files are links to the Debian fonts; the player
# and the tests add it as a search path of the 2D file utilities, so the labels find their
# default font by its package name. The tests' fixed fonts are linked into "test-fonts/".

set(_zv_font_prefixes ${CMAKE_SYSTEM_PREFIX_PATH})
find_file(ZV_DROID_FALLBACK_FONT NAMES DroidSansFallback.ttf DroidSansFallbackFull.ttf
          PATHS ${_zv_font_prefixes}
          PATH_SUFFIXES share/fonts-droid-fallback/truetype share/fonts/truetype/droid
          NO_DEFAULT_PATH REQUIRED)
find_file(ZV_DEJAVU_SANS_FONT NAMES DejaVuSans.ttf
          PATHS ${_zv_font_prefixes} PATH_SUFFIXES share/fonts/truetype/dejavu
          NO_DEFAULT_PATH REQUIRED)

set(ZV_DESKTOP_ASSETS ${CMAKE_BINARY_DIR}/desktop-assets)
file(MAKE_DIRECTORY ${ZV_DESKTOP_ASSETS}/assets/fonts ${CMAKE_BINARY_DIR}/test-fonts)
file(CREATE_LINK ${ZV_DROID_FALLBACK_FONT} ${ZV_DESKTOP_ASSETS}/assets/fonts/DroidSansFallback.ttf SYMBOLIC)
file(CREATE_LINK ${ZV_DROID_FALLBACK_FONT} ${CMAKE_BINARY_DIR}/test-fonts/DroidSansFallback.ttf SYMBOLIC)
file(CREATE_LINK ${ZV_DEJAVU_SANS_FONT} ${CMAKE_BINARY_DIR}/test-fonts/DejaVuSans.ttf SYMBOLIC)
