# What `cmake --install` puts where, and the Debian package that `cpack -G DEB` makes of it.
#
# [SECTION] Install   the programs, the window's launcher and icons (the docs and the content
#                     schema are installed by cmake/Docs.cmake, the man pages and the bash
#                     completion in app/, beside what makes them)
# [SECTION] Package   the .deb: its name, description, changelog and dependencies
include(GNUInstallDirs)

# [SECTION] Install

install(TARGETS screens RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET screens-app)
  install(TARGETS screens-app RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The launcher's entry, and the icon it and the window are known by (Icon=screens).
  install(FILES ${PROJECT_SOURCE_DIR}/assets/screens-app.desktop
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
  install(FILES ${SCREENS_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
  foreach(size IN LISTS SCREENS_ICON_SIZES)
    install(FILES ${PROJECT_BINARY_DIR}/assets/hicolor/${size}x${size}/screens.png
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()


# [SECTION] Package

set(SCREENS_PACKAGE_MAINTAINER "The screens developers <developer@example.com>" CACHE STRING
    "The Maintainer field of the Debian package")

# The package's changelog, in Debian's form, gzipped as Debian wants it (-9, no name or time).
configure_file(cmake/debian-changelog.in ${PROJECT_BINARY_DIR}/package/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/package/changelog.gz
  COMMAND gzip -9 -n -k -f ${PROJECT_BINARY_DIR}/package/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/package/changelog
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/package/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/package/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME screens)
set(CPACK_PACKAGE_VENDOR "The screens developers")
set(CPACK_PACKAGE_CONTACT "${SCREENS_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "phone app of named screens, as a window and a command line")
# Lines of at most 79 characters, as Debian's tools show them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "A phone app whose logic is the movement among 1011 named screens: tap\n"
    "a control to open its screen, hold one for half a second, or go back\n"
    "with the back key. screens-app shows it in a phone-sized window (SDL2\n"
    "and Dear ImGui); screens is the headless command line: it lists the\n"
    "screens, checks content files, draws the navigation graph and plays\n"
    "scripts of taps, holds and back keys.")
# Installed below /usr, as a Debian package is, whatever CMAKE_INSTALL_PREFIX says.
set(CPACK_PACKAGING_INSTALL_PREFIX ${SCREENS_PACKAGE_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends comes from the libraries the programs link, as dpkg-shlibdeps (dpkg-dev) finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window reads its fonts from Debian's font package when it opens: no library links them.
if(TARGET screens-app AND SCREENS_FONT_DIR STREQUAL "/usr/share/fonts/truetype/dejavu")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
endif()
# What the programs use without linking it: the system's link handler opens the outside
# links; graphviz draws what `screens graph` prints.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "graphviz")
include(CPack)
