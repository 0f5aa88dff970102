# cmake -DGROFF=groff -DBANK_DIR=dir -DPAGES=page;page -P check_pages.cmake
# Every page formats without a warning; the game's names BANK_DIR, with no
# placeholder left over from its template.
foreach(page ${PAGES})
    # -k: through preconv, as man does, for pages written in UTF-8.
    execute_process(COMMAND ${GROFF} -k -man -Tutf8 -ww -z ${page}
                    RESULT_VARIABLE status ERROR_VARIABLE warnings)
    if(NOT status EQUAL 0 OR warnings)
        message(FATAL_ERROR "${page} does not format cleanly (${status}):\n${warnings}")
    endif()
endforeach()
list(GET PAGES 0 game)
file(READ ${game} text)
string(FIND "${text}" "${BANK_DIR}/" named)
if(named EQUAL -1 OR text MATCHES "@[A-Z_]+@")
    message(FATAL_ERROR "${game} does not name the installed bank ${BANK_DIR}")
endif()
message(STATUS "the manual pages format cleanly; ${game} names ${BANK_DIR}")
