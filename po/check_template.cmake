# cmake -DXGETTEXT=.. -DROOT=<source tree> -DWORK=<scratch dir> -P check_template.cmake
# po/quizroom.pot, which translators start from, says what the sources say.
cmake_minimum_required(VERSION 3.20)
file(MAKE_DIRECTORY ${WORK})
set(pot ${WORK}/quizroom.pot)
set(OUTPUT ${pot})
include(${CMAKE_CURRENT_LIST_DIR}/make_pot.cmake)
file(READ ${pot} fresh)
file(READ ${ROOT}/po/quizroom.pot kept)
if(NOT fresh STREQUAL kept)
    message(FATAL_ERROR "po/quizroom.pot is out of step with the sources: build the target "
                        "update-po (cmake --build build --target update-po) and commit it")
endif()
message(STATUS "po/quizroom.pot is in step with the sources")
