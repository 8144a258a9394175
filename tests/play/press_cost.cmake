# A press and a release cost the same however many controls are held: the instructions of the
# player's commands (callgrind, only inside Player::run), per command, at SMALL and at LARGE
# controls held, may differ by at most 1.5x (a search of the held list, at 8x the controls,
# makes it several times that). Counted, not timed: the figure does not depend on the machine.
# cmake -DVALGRIND=... -DHELPER=... -DWORK=... -DSMALL=N -DLARGE=N -P press_cost.cmake
foreach(var VALGRIND HELPER WORK SMALL LARGE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "press_cost.cmake: ${var} is not set")
  endif()
endforeach()
file(MAKE_DIRECTORY "${WORK}")

function(instructions_per_command count out)
  set(file "${WORK}/callgrind.${count}.out")
  file(REMOVE "${file}")
  execute_process(
    COMMAND "${VALGRIND}" --tool=callgrind "--callgrind-out-file=${file}" "--toggle-collect=app::play::Player::run(*"
            "${HELPER}" ${count}
    RESULT_VARIABLE status OUTPUT_VARIABLE printed ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "press_cost ${count} failed (${status}):\n${printed}\n${errors}")
  endif()
  string(REGEX MATCH "([0-9]+) commands" found "${printed}")
  set(commands "${CMAKE_MATCH_1}")
  file(STRINGS "${file}" totals REGEX "^(summary|totals): [0-9]+")
  list(GET totals 0 total)
  string(REGEX REPLACE "^[a-z]+: ([0-9]+).*" "\\1" total "${total}")
  if(commands STREQUAL "" OR total STREQUAL "")
    message(FATAL_ERROR "press_cost ${count}: no count of commands or instructions in\n${printed}\n${totals}")
  endif()
  math(EXPR per "${total} / ${commands}")
  message(STATUS "${count} controls held: ${total} instructions in ${commands} commands, ${per} a command")
  set(${out} ${per} PARENT_SCOPE)
endfunction()

instructions_per_command(${SMALL} small)
instructions_per_command(${LARGE} large)
# Ratio in tenths, as CMake's math is integer.
math(EXPR tenths "${large} * 10 / ${small}")
if(tenths GREATER 15)
  message(FATAL_ERROR "a command costs ${large} instructions with ${LARGE} controls held and ${small} with ${SMALL}: "
                      "${tenths} tenths of the smaller, above 15 (1.5x); some press or release looks through what is held")
endif()
