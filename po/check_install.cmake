# cmake -DBUILD=<build tree> -DWORK=<scratch prefix> -P check_install.cmake
# The install puts the Spanish catalogue and manual pages where they belong,
# and the installed programs find the catalogue from their own directory.
execute_process(COMMAND locale -a OUTPUT_VARIABLE locales)
if(NOT locales MATCHES "es_ES[.]utf8")
    message(STATUS "skipped: the es_ES.UTF-8 locale is not generated (./dev generates it)")
    return()
endif()
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the install failed (${status}):\n${errors}")
endif()
foreach(file share/locale/es/LC_MESSAGES/quizroom.mo share/man/es/man6/quizroom.6
             share/man/es/man1/quizroom-bank.1 share/man/man6/quizroom.6)
    if(NOT EXISTS ${WORK}/${file})
        message(FATAL_ERROR "the install left out ${file}")
    endif()
endforeach()
foreach(program quizroom quizroom-bank)
    execute_process(COMMAND env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=es_ES.UTF-8
                            ${WORK}/bin/${program} --help
                    OUTPUT_VARIABLE help ERROR_VARIABLE help)
    if(NOT help MATCHES "^[Uu]so: ${program} ")
        message(FATAL_ERROR "the installed ${program} --help is not in Spanish:\n${help}")
    endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
message(STATUS "the install speaks Spanish")
