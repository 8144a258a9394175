# Reads the rows of links/links.def, for the build settings and the tests that check the docs.
# screens_read_link_rows(<links.def>) sets, in the caller's scope:
#   SCREENS_LINK_NAMES           the LINK rows' names, in order
#   SCREENS_LINK_RULE_<form>     the rule in words of each LINK_FORM
#   SCREENS_LINK_<NAME>_FORM, _DEFAULT, _WHAT   the columns of each link, by its build setting
function(screens_read_link_rows def)
  file(STRINGS ${def} rows REGEX "^LINK(_FORM)?\\(")
  set(names "")
  foreach(row IN LISTS rows)
    if(row MATCHES "^LINK_FORM\\(([A-Za-z]+), *\"([^\"]*)\"\\)$")
      set(SCREENS_LINK_RULE_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}" PARENT_SCOPE)
      set(rule_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    elseif(row MATCHES "^LINK\\(([a-z0-9_]+), *([A-Za-z]+), *([a-z0-9_]+), *\"([^\"]*)\", *\"([^\"]*)\"\\)$")
      if(NOT DEFINED rule_${CMAKE_MATCH_2})
        message(FATAL_ERROR "${def}: the link ${CMAKE_MATCH_1} has the form ${CMAKE_MATCH_2}, which no LINK_FORM row above it names")
      endif()
      string(TOUPPER "SCREENS_LINK_${CMAKE_MATCH_1}" setting)
      list(APPEND names ${CMAKE_MATCH_1})
      set(${setting}_FORM ${CMAKE_MATCH_2} PARENT_SCOPE)
      set(${setting}_DEFAULT "${CMAKE_MATCH_4}" PARENT_SCOPE)
      set(${setting}_WHAT "${CMAKE_MATCH_5}" PARENT_SCOPE)
    else()
      message(FATAL_ERROR "${def}: a row that cannot be read: ${row}")
    endif()
  endforeach()
  set(SCREENS_LINK_NAMES ${names} PARENT_SCOPE)
endfunction()
