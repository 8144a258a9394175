# The web app inside a native build: the web preset's build (emscripten's toolchain) is run as a
# build of its own in wasm/, writing the site to web/, so that the browser tests of this build
# find it. Left out, with a message, where emscripten is not installed.
find_program(SCREENS_EMCC emcc)
if(SCREENS_EMCC)
  file(REAL_PATH ${SCREENS_EMCC} emcc_real)
  get_filename_component(emscripten_root ${emcc_real} DIRECTORY)
endif()
find_file(SCREENS_EMSCRIPTEN_TOOLCHAIN Emscripten.cmake
          HINTS ${emscripten_root}/cmake/Modules/Platform /usr/share/emscripten/cmake/Modules/Platform
          NO_DEFAULT_PATH)
if(NOT SCREENS_EMSCRIPTEN_TOOLCHAIN)
  message(STATUS "web app: not built: emscripten was not found (Debian: emscripten)")
  return()
endif()

# The link settings are the native build's, so that both front ends open the same links.
set(link_settings "")
get_cmake_property(cache_variables CACHE_VARIABLES)
foreach(variable IN LISTS cache_variables)
  if(variable MATCHES "^SCREENS_LINK_")
    list(APPEND link_settings "-D${variable}=${${variable}}")
  endif()
endforeach()

set(SCREENS_WEB_SITE_DIR ${CMAKE_BINARY_DIR}/web)
include(ExternalProject)
ExternalProject_Add(web_app
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/wasm
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${SCREENS_EMSCRIPTEN_TOOLCHAIN} -DCMAKE_BUILD_TYPE=Release
             -DSCREENS_WEB_SITE=${SCREENS_WEB_SITE_DIR} ${link_settings}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON   # its own build decides what is out of date
  USES_TERMINAL_BUILD ON)
