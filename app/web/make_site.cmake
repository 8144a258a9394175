# Writes the site: the page's files, the module and its loader, the example content, and the
# service worker, whose cache is named after a hash of every other file, so that a new build
# replaces it and an installed app has the example offline. Beside each file that compresses,
# FILE.gz, for a server to send in its place (app/web/serve.py does, as a real host would).
# The page's first screen is written into index.html: the built-in content's start screen, as
# first_screen.js (run with node) prints it.
# Run as: cmake -DSOURCE=app/web/site -DSITE=OUT -DMODULE=path/screens.js -DICONS=DIR
#         -DICON_SIZES="180;192;512" -DICON_SVG=assets/screens.svg -DEXAMPLES=examples
#         -DNODE=node -DFIRST_SCREEN=path/first_screen.js -P make_site.cmake
file(REMOVE_RECURSE ${SITE})
file(MAKE_DIRECTORY ${SITE})
get_filename_component(module_dir ${MODULE} DIRECTORY)
file(COPY ${MODULE} ${module_dir}/screens.wasm DESTINATION ${SITE})
file(GLOB page_files RELATIVE ${SOURCE} ${SOURCE}/*)
list(REMOVE_ITEM page_files sw.js.in index.html)
foreach(file IN LISTS page_files)
  file(COPY ${SOURCE}/${file} DESTINATION ${SITE})
endforeach()

execute_process(COMMAND ${NODE} ${FIRST_SCREEN} OUTPUT_VARIABLE first_screen RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "make_site: ${FIRST_SCREEN} failed (${failed}): the page's first screen is not made")
endif()
string(REGEX MATCH "^([^\n]*)\n([^\n]*)" parts "${first_screen}")
file(READ ${SOURCE}/index.html page)
set(marks "<h1 id=\"title\" tabindex=\"-1\" dir=\"auto\"></h1>" "<div id=\"controls\" class=\"items\"></div>"
          "<p id=\"loading\" class=\"nothing\">")
foreach(mark IN LISTS marks)
  string(FIND "${page}" "${mark}" at)
  if(at LESS 0)
    message(FATAL_ERROR "make_site: index.html has no ${mark} for the first screen")
  endif()
endforeach()
string(REPLACE "<h1 id=\"title\" tabindex=\"-1\" dir=\"auto\"></h1>"
               "<h1 id=\"title\" tabindex=\"-1\" dir=\"auto\">${CMAKE_MATCH_1}</h1>" page "${page}")
string(REPLACE "<div id=\"controls\" class=\"items\"></div>" "<div id=\"controls\" class=\"items\">${CMAKE_MATCH_2}</div>" page "${page}")
# The screen is there: nothing to say while the module comes, and a press waits for it.
string(REPLACE "<p id=\"loading\" class=\"nothing\">" "<p id=\"loading\" class=\"nothing\" hidden>" page "${page}")
file(WRITE ${SITE}/index.html "${page}")
file(COPY_FILE ${ICON_SVG} ${SITE}/icon.svg)
if(EXISTS ${ICONS}/maskable-512.png)
  file(COPY_FILE ${ICONS}/maskable-512.png ${SITE}/icon-maskable-512.png)
endif()
foreach(size IN LISTS ICON_SIZES)
  if(EXISTS ${ICONS}/${size}x${size}/screens.png)
    file(COPY_FILE ${ICONS}/${size}x${size}/screens.png ${SITE}/icon-${size}.png)
  endif()
endforeach()

if(EXAMPLES AND IS_DIRECTORY ${EXAMPLES})
  file(COPY ${EXAMPLES} DESTINATION ${SITE})
endif()

file(GLOB_RECURSE site_files RELATIVE ${SITE} ${SITE}/*)
list(SORT site_files)
set(hashes "")
set(listed "")
foreach(file IN LISTS site_files)
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND hashes "${hash} ${file}\n")
  string(APPEND listed "  './${file}',\n")
endforeach()
string(SHA256 build_hash "${hashes}")
string(SUBSTRING ${build_hash} 0 16 SCREENS_BUILD_ID)
string(APPEND listed "  './',\n")
set(SCREENS_SITE_FILES "${listed}")
configure_file(${SOURCE}/sw.js.in ${SITE}/sw.js @ONLY)

# The compressed copies: made last, so that neither the worker's list nor its hash names them.
list(APPEND site_files sw.js)
foreach(file IN LISTS site_files)
  if(file MATCHES "\\.(html|js|css|wasm|json|webmanifest|svg)$")
    file(ARCHIVE_CREATE OUTPUT ${SITE}/${file}.gz PATHS ${SITE}/${file} FORMAT raw COMPRESSION GZip COMPRESSION_LEVEL 9)
    file(SIZE ${SITE}/${file} size)
    file(SIZE ${SITE}/${file}.gz compressed)
    if(compressed GREATER_EQUAL size)
      file(REMOVE ${SITE}/${file}.gz)
    endif()
  endif()
endforeach()
