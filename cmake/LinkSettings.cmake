# The outside links are build settings, one for each LINK row of links/links.def, with the
# row's default. Each value is checked when the build is configured by the rules of
# links/link_rules.hpp themselves, compiled once here, and again where the code uses it; a
# bad value stops the configure step with a message that quotes its form's rule from the
# same rows. The rules also keep every value free of quotes, backslashes and spaces, since
# the values are written into a C++ source file.

set(_links_def ${PROJECT_SOURCE_DIR}/links/links.def)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${_links_def} ${PROJECT_SOURCE_DIR}/links/link_rules.hpp
             ${PROJECT_SOURCE_DIR}/links/link_settings.hpp.in)

include(${CMAKE_CURRENT_LIST_DIR}/LinkRows.cmake)
screens_read_link_rows(${_links_def})
set(_declarations "")
set(_checks "")
set(_values "")
foreach(_name IN LISTS SCREENS_LINK_NAMES)
  string(TOUPPER "SCREENS_LINK_${_name}" _setting)
  set(_rule "${SCREENS_LINK_RULE_${${_setting}_FORM}}")
  set(${_setting} "${${_setting}_DEFAULT}" CACHE STRING "${${_setting}_WHAT}: ${_rule}")
  # A value that a C++ string literal would not hold as it is breaks every rule anyway.
  if("${${_setting}}" MATCHES "[^!-~]|[\"\\\\]")
    message(FATAL_ERROR "${_setting} is \"${${_setting}}\", which does not have its form: ${_rule}.")
  endif()
  string(APPEND _declarations "inline constexpr std::string_view ${_name} = \"${${_setting}}\";\n")
  string(APPEND _checks "static_assert(links::follows(links::LinkForm::${${_setting}_FORM}, \"${${_setting}}\"), \"[${_setting}]\");\n")
  string(APPEND _values "${_setting}=${${_setting}};")
endforeach()

# Compiled only when a value or the rules changed since the last good check.
file(SHA256 ${PROJECT_SOURCE_DIR}/links/link_rules.hpp _rules_hash)
file(SHA256 ${_links_def} _def_hash)
set(_key "${_values}${_rules_hash}${_def_hash}")
if(NOT "${_key}" STREQUAL "${_SCREENS_LINKS_CHECKED}")
  set(_dir ${PROJECT_BINARY_DIR}/CMakeFiles/link_check)
  file(WRITE ${_dir}/check.cpp "#include \"links/link_rules.hpp\"\n${_checks}")
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
  try_compile(_links_good ${_dir}/build SOURCES ${_dir}/check.cpp
              CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${PROJECT_SOURCE_DIR}"
              CXX_STANDARD 20 CXX_STANDARD_REQUIRED ON
              OUTPUT_VARIABLE _out)
  unset(CMAKE_TRY_COMPILE_TARGET_TYPE)
  if(NOT _links_good)
    foreach(_name IN LISTS SCREENS_LINK_NAMES)
      string(TOUPPER "SCREENS_LINK_${_name}" _setting)
      string(FIND "${_out}" "[${_setting}]" _at)
      if(NOT _at EQUAL -1)
        message(FATAL_ERROR "${_setting} is \"${${_setting}}\", which does not have its form: "
                            "${SCREENS_LINK_RULE_${${_setting}_FORM}}.")
      endif()
    endforeach()
    message(FATAL_ERROR "The link settings could not be checked: compiling links/link_rules.hpp failed:\n${_out}")
  endif()
  set(_SCREENS_LINKS_CHECKED "${_key}" CACHE INTERNAL "the link settings and rules last found good")
endif()

set(SCREENS_LINK_SETTINGS "${_declarations}")
configure_file(${PROJECT_SOURCE_DIR}/links/link_settings.hpp.in
               ${PROJECT_BINARY_DIR}/generated/links/link_settings.hpp @ONLY)
