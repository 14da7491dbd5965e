# Every library comes from Debian's packages; scripts/setup installs them.
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(fmt REQUIRED)
find_package(CLI11 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(PkgConfig REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
# Navigation: Debian's librecast-dev ships neither a CMake config nor pkg-config files.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
add_library(Recast::Recast UNKNOWN IMPORTED)
set_target_properties(Recast::Recast PROPERTIES IMPORTED_LOCATION ${RECAST_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${RECAST_INCLUDE_DIR})
add_library(Recast::Detour UNKNOWN IMPORTED)
set_target_properties(Recast::Detour PROPERTIES IMPORTED_LOCATION ${DETOUR_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${RECAST_INCLUDE_DIR})
# The window: SDL2 for the window, events and GL context, libepoxy for the GL entry points,
# FreeType for glyphs, libpng for screenshots.
find_package(SDL2 REQUIRED CONFIG)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
find_package(Freetype REQUIRED)
find_package(PNG REQUIRED)
if(ZEPHURRA_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(ZEPHURRA_BENCH)
  find_package(benchmark REQUIRED)
endif()
