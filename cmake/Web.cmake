# Settings of the WebAssembly build (the `web` preset, emscripten's toolchain): what differs
# from a native build, each with its reason.

# A phone runs the release build; nothing in this build is a test.
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "" FORCE)
endif()
set(SCREENS_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(SCREENS_BUILD_APP OFF CACHE BOOL "" FORCE)

# Where the site goes: every file that a browser loads, and nothing else.
set(SCREENS_WEB_SITE "${CMAKE_BINARY_DIR}/site" CACHE PATH "The folder that the web app's site is written to")

# nlohmann's CMake package adds -isystem /usr/include, which puts glibc's headers before
# emscripten's own: the build sees a folder that holds the nlohmann headers alone instead.
find_path(SCREENS_NLOHMANN_DIR nlohmann/json.hpp PATHS /usr/include /usr/local/include
          NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT SCREENS_NLOHMANN_DIR)
  message(FATAL_ERROR "the web build needs nlohmann/json.hpp (Debian: nlohmann-json3-dev)")
endif()
file(COPY ${SCREENS_NLOHMANN_DIR}/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/nlohmann-alone)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/nlohmann-alone)

# emscripten's JS optimiser, run when the module is linked, needs acorn, which Debian keeps
# in /usr/share/nodejs, where node does not look by default.
if(NOT DEFINED ENV{NODE_PATH} AND EXISTS /usr/share/nodejs/acorn)
  set(SCREENS_WEB_LINK_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
endif()
