# cmake -DCHECK=<check_layers.cmake> -DPLANTED=<tree> -P refuses_planted.cmake
# The layering check on a small tree with one include of each kind it must
# refuse: it has to fail and name every one of them.
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${PLANTED} -P ${CHECK}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REGEX REPLACE "[ \t\r\n]+" " " output "${output}")
if(status EQUAL 0)
    message(FATAL_ERROR "the check passed a tree with upward includes:\n${output}")
endif()
foreach(expected
        # up from the base to the context built on it
        "src/core/upward.h: core includes game/game.h"
        # up from the console, written in angle brackets
        "src/screen/upward.cpp: screen includes layout/layout.h"
        # past the folders with a relative path
        "src/game/relative.h: includes \"../core/game_state.h\", which names no folder"
        # a folder with no row
        "src/stray/orphan.h: its folder stray has no row")
    string(FIND "${output}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the check did not report \"${expected}\"; it said:\n${output}")
    endif()
endforeach()
string(FIND "${output}" "relative.h: game includes screen/console.h" at)
if(NOT at EQUAL -1)
    message(FATAL_ERROR "the check refused an include the table allows:\n${output}")
endif()
