# The four outside links are build settings. Each is checked here, when the build is
# configured, against the same rules that links/link_rules.hpp checks at compile time.
# The rules also keep every value free of quotes, backslashes and spaces, since the
# values are written into a C++ source file.

set(SCREENS_LINK_DEVEMAIL "mailto:developer@example.com" CACHE STRING
    "The developer's e-mail address, as a mailto: link with no query")
set(SCREENS_LINK_DEVFB "https://www.facebook.com/example.developer" CACHE STRING
    "The developer's Facebook page: https, Facebook's host, one path segment")
set(SCREENS_LINK_PELLORIN "https://www.example.org/" CACHE STRING
    "The home page of the outside web site: https, a host, the path /")
set(SCREENS_LINK_TAVIK "https://www.facebook.com/example.person" CACHE STRING
    "Another person's Facebook page: https, Facebook's host, one path segment")

set(_host "[a-z0-9-]+(\\.[a-z0-9-]+)+")
set(_facebook_host "([a-z0-9-]+\\.)*facebook\\.com")
set(_page "[A-Za-z0-9._-]*[A-Za-z0-9_-][A-Za-z0-9._-]*") # not dots alone: "." and ".." are dot segments

function(screens_check_link setting pattern rule)
  if(NOT "${${setting}}" MATCHES "^${pattern}$")
    message(FATAL_ERROR "${setting} is \"${${setting}}\", which does not have its form: ${rule}.")
  endif()
endfunction()

screens_check_link(SCREENS_LINK_DEVEMAIL "mailto:[A-Za-z0-9._%+-]+@${_host}"
  "mailto: followed directly by an e-mail address, with no query (no ?subject, no body)")
screens_check_link(SCREENS_LINK_DEVFB "https://${_facebook_host}/${_page}"
  "https://, Facebook's host (facebook.com or a host under it), then one path segment, the page's name, with no trailing / and no query")
screens_check_link(SCREENS_LINK_PELLORIN "https://${_host}/"
  "https://, a host, and the path / alone, with no query")
screens_check_link(SCREENS_LINK_TAVIK "https://${_facebook_host}/${_page}"
  "https://, Facebook's host (facebook.com or a host under it), then one path segment, the page's name, with no trailing / and no query")

configure_file(${PROJECT_SOURCE_DIR}/links/link_settings.hpp.in
               ${PROJECT_BINARY_DIR}/generated/links/link_settings.hpp @ONLY)
