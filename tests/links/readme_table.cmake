# The README's table of link settings says what links/links.def says: each setting's default,
# what it is and its form's rule, word for word.
#   cmake -DSOURCE=<project> -P readme_table.cmake
include(${SOURCE}/cmake/LinkRows.cmake)
screens_read_link_rows(${SOURCE}/links/links.def)
file(READ ${SOURCE}/README.md readme)
set(wrong "")
foreach(name IN LISTS SCREENS_LINK_NAMES)
  string(TOUPPER "SCREENS_LINK_${name}" setting)
  set(line "| `${setting}` | `${${setting}_DEFAULT}` | ${${setting}_WHAT}: ${SCREENS_LINK_RULE_${${setting}_FORM}} |")
  string(FIND "${readme}" "${line}\n" at)
  if(at EQUAL -1)
    string(APPEND wrong "\n  ${line}")
  endif()
endforeach()
if(NOT wrong STREQUAL "")
  message(FATAL_ERROR "README.md lacks these rows of its link table, as links/links.def has them:${wrong}")
endif()
