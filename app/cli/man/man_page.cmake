# Writes a program's man page with help2man from its --help; with -DCOMMANDS=ON, each command
# that the --help lists adds its own --help to a COMMANDS section. The --help's "Exit status:"
# block becomes the EXIT STATUS section (and is left out of the rest); @CONTENT_DOC@ and @SCHEMA@
# in the include file are where the content format's doc and schema are installed.
# cmake -DPROGRAM=... -DNAME=... -DVERSION=... -DINCLUDE=... -DOUTPUT=... [-DCOMMANDS=ON]
#       [-DCONTENT_DOC=... -DSCHEMA=...] -P man_page.cmake
set(include_file "${OUTPUT}.h2m")
file(READ "${INCLUDE}" text)
string(CONFIGURE "${text}" text @ONLY)

# As roff shows text as it is: its own characters escaped, no line taken for a request.
function(roff_literal out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed")
endif()

# The exit statuses: "  N    text", with the text's further lines indented under it.
string(FIND "${help}" "\nExit status:\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${PROGRAM} --help has no \"Exit status:\" block")
endif()
string(SUBSTRING "${help}" 0 ${at} before)
math(EXPR block_start "${at} + 14")
string(SUBSTRING "${help}" ${block_start} -1 block)
string(FIND "${block}" "\n\n" block_end)
set(after "")
if(NOT block_end EQUAL -1)
  string(SUBSTRING "${block}" ${block_end} -1 after)
  string(SUBSTRING "${block}" 0 ${block_end} block)
endif()
string(REGEX REPLACE "\n       +" " " block "${block}")
string(REGEX MATCHALL "  [0-9]+ +[^\n]+" statuses "${block}")
set(exit_section "\n[EXIT STATUS]\n")
foreach(line IN LISTS statuses)
  string(REGEX REPLACE "^  ([0-9]+) +(.*)$" "\\1" number "${line}")
  string(REGEX REPLACE "^  ([0-9]+) +(.*)$" "\\2" meaning "${line}")
  roff_literal(meaning "${meaning}")
  string(APPEND exit_section ".TP\n.B ${number}\n${meaning}\n")
endforeach()

if(COMMANDS)
  string(REGEX REPLACE ".*\n(Subcommands|Commands):\n" "" listed "${help}")
  string(REGEX MATCHALL "(^|\n)  [a-z]+ " rows "${listed}")
  set(COMMANDS "")
  foreach(row IN LISTS rows)
    string(STRIP "${row}" command)
    list(APPEND COMMANDS "${command}")
  endforeach()
  string(APPEND text "\n[COMMANDS]\n")
  foreach(command IN LISTS COMMANDS)
    execute_process(COMMAND "${PROGRAM}" ${command} --help OUTPUT_VARIABLE command_help RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${PROGRAM} ${command} --help failed")
    endif()
    # As it is printed: no filling.
    roff_literal(command_help "${command_help}")
    string(APPEND text ".SS ${command}\n.nf\n${command_help}.fi\n")
  endforeach()
endif()
string(APPEND text "${exit_section}")
file(WRITE "${include_file}" "${text}")

# help2man reads the help without its exit statuses, from a stand-in of the program's own name
# (the page's title).
get_filename_component(program_name "${PROGRAM}" NAME)
set(stand_in_dir "${OUTPUT}.help")
file(MAKE_DIRECTORY "${stand_in_dir}")
file(WRITE "${stand_in_dir}/help.txt" "${before}${after}")
file(WRITE "${stand_in_dir}/${program_name}" "#!/bin/sh\nexec cat '${stand_in_dir}/help.txt'\n")
file(CHMOD "${stand_in_dir}/${program_name}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(
  COMMAND help2man --no-info --no-discard-stderr "--name=${NAME}" "--version-string=${VERSION}"
          "--include=${include_file}" "--output=${OUTPUT}" "${stand_in_dir}/${program_name}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed for ${PROGRAM}")
endif()
