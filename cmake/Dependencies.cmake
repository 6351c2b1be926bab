# Every system library the engine builds on, found through pkg-config (installed by
# scripts/install-deps.sh). Each becomes an imported target PkgConfig::<NAME>.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2      REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_TTF  REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(EPOXY     REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(PNG       REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(JPEG      REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(ASSIMP    REQUIRED IMPORTED_TARGET assimp)
pkg_check_modules(GST       REQUIRED IMPORTED_TARGET gstreamer-1.0 gstreamer-audio-1.0)
pkg_check_modules(GST_APP   REQUIRED IMPORTED_TARGET gstreamer-app-1.0)  # the sound generator, PCM decoding, video previews
pkg_check_modules(GLIB      REQUIRED IMPORTED_TARGET glib-2.0 gio-2.0)
pkg_check_modules(GTK3      REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
find_package(X11 REQUIRED)

# stb_image ships as a header-only Debian package.
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)

if(VISTALOOM_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(VISTALOOM_BENCH)
  find_package(benchmark REQUIRED)
endif()
