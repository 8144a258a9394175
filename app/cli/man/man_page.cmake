# Writes a program's man page with help2man from its --help; with -DCOMMANDS=ON, each command
# that the --help lists adds its own --help to a COMMANDS section.
# cmake -DPROGRAM=... -DNAME=... -DVERSION=... -DINCLUDE=... -DOUTPUT=... [-DCOMMANDS=ON] -P man_page.cmake
set(include_file "${OUTPUT}.h2m")
file(READ "${INCLUDE}" text)
if(COMMANDS)
  execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
  string(REGEX REPLACE ".*
(Subcommands|Commands):
" "" listed "${help}")
  string(REGEX MATCHALL "(^|
)  [a-z]+ " rows "${listed}")
  set(COMMANDS "")
  foreach(row IN LISTS rows)
    string(STRIP "${row}" command)
    list(APPEND COMMANDS "${command}")
  endforeach()
  string(APPEND text "\n[COMMANDS]\n")
  foreach(command IN LISTS COMMANDS)
    execute_process(COMMAND "${PROGRAM}" ${command} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${PROGRAM} ${command} --help failed")
    endif()
    # As it is printed: no filling, roff's own characters escaped.
    string(REPLACE "\\" "\\e" help "${help}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
    string(APPEND text ".SS ${command}\n.nf\n${help}.fi\n")
  endforeach()
endif()
file(WRITE "${include_file}" "${text}")
execute_process(
  COMMAND help2man --no-info --no-discard-stderr "--name=${NAME}" "--version-string=${VERSION}"
          "--include=${include_file}" "--output=${OUTPUT}" "${PROGRAM}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed for ${PROGRAM}")
endif()
