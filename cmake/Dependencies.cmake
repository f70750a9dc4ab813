# Finds the Debian packages the game is built on (scripts/install-deps installs them).
find_package(PkgConfig REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
# Bullet's own CMake config is broken on Debian 12 (relative include path, missing library).
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
find_package(OpenAL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(glm REQUIRED CONFIG)
find_package(nlohmann_json 3 REQUIRED CONFIG)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
find_package(Freetype REQUIRED)
# Clips of the instant replay: libwebp's animation encoder (libwebpmux, with libwebp), and
# its decoder (libwebpdemux) to read a clip back (the tests, tools/clip_frames).
pkg_check_modules(WEBPMUX REQUIRED IMPORTED_TARGET libwebpmux libwebp)
pkg_check_modules(WEBPDEMUX REQUIRED IMPORTED_TARGET libwebpdemux)
find_package(Threads REQUIRED)
if(TD_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(TD_BUILD_BENCH)
  find_package(benchmark QUIET)
endif()
