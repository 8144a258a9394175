# The docs that are installed, as Debian wants them, and where they are once installed: the man
# pages name those places (app/CMakeLists.txt).
#
# [SECTION] Places  where the package puts the docs and the content schema
# [SECTION] Docs    the README of the installed programs and the content format
include(GNUInstallDirs)

# [SECTION] Places

# The package installs below /usr, whatever CMAKE_INSTALL_PREFIX says (cmake/Package.cmake), and
# what the pages say is where the package puts things.
set(SCREENS_PACKAGE_PREFIX /usr)
# The content schema is data that content files and editors refer to, not a doc that a system
# may leave out (Debian's path-exclude for /usr/share/doc).
set(SCREENS_SCHEMA_DIR ${CMAKE_INSTALL_DATADIR}/screens)
set(SCREENS_INSTALLED_SCHEMA ${SCREENS_PACKAGE_PREFIX}/${SCREENS_SCHEMA_DIR}/content.schema.json)
install(FILES ${PROJECT_SOURCE_DIR}/docs/content.schema.json DESTINATION ${SCREENS_SCHEMA_DIR})

# [SECTION] Docs

# Installs SOURCE as NAME under the doc folder (/usr/share/doc/screens), compressed with
# gzip -9n when it is over 4 KiB, as Debian compresses docs (Policy 12.3; dh_compress leaves
# smaller ones, and the copyright file, as they are). Sets VARIABLE to the installed path.
function(screens_install_doc source name variable)
  # Copied at configure time, so that a change to it configures again and is measured again.
  set(copy ${PROJECT_BINARY_DIR}/doc/${name})
  configure_file(${source} ${copy} COPYONLY)
  file(SIZE ${copy} size)
  get_filename_component(folder ${name} DIRECTORY)
  set(destination ${CMAKE_INSTALL_DOCDIR})
  if(folder)
    string(APPEND destination /${folder})
  endif()
  set(installed ${copy})
  if(size GREATER 4096)
    set(installed ${copy}.gz)
    add_custom_command(OUTPUT ${installed}
      COMMAND gzip -9 -n -k -f ${copy} # no name or time in the header: the same bytes each build
      DEPENDS ${copy}
      VERBATIM)
    string(MAKE_C_IDENTIFIER "doc_${name}" target)
    add_custom_target(${target} ALL DEPENDS ${installed})
  endif()
  install(FILES ${installed} DESTINATION ${destination})
  get_filename_component(file ${installed} NAME)
  set(${variable} ${SCREENS_PACKAGE_PREFIX}/${destination}/${file} PARENT_SCOPE)
endfunction()

# The README of the repository tells of building and of scripts/, which a package user does not
# have: the package's own README tells of the installed programs.
screens_install_doc(${PROJECT_SOURCE_DIR}/docs/README.package.md README.md SCREENS_INSTALLED_README)
screens_install_doc(${PROJECT_SOURCE_DIR}/docs/content.md docs/content.md SCREENS_INSTALLED_CONTENT_DOC)
