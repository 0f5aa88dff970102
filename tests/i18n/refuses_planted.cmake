# cmake -DCHECK=<check_catalogue.cmake> -DPLANTED=<tree with es.po> -DWORK=<dir>
#       -DXGETTEXT=.. -DMSGMERGE=.. -DMSGATTRIB=.. -DMSGFMT=.. -P refuses_planted.cmake
# The catalogue check on a small tree with one fault of each kind it must
# refuse: it has to fail and name every one, and not the good message.
execute_process(
    COMMAND ${CMAKE_COMMAND} -DXGETTEXT=${XGETTEXT} -DMSGMERGE=${MSGMERGE} -DMSGATTRIB=${MSGATTRIB}
            -DMSGFMT=${MSGFMT} -DROOT=${PLANTED} -DPO=${PLANTED}/es.po -DWORK=${WORK} -P ${CHECK}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REGEX REPLACE "[ \t\r\n]+" " " output "${output}")
if(status EQUAL 0)
    message(FATAL_ERROR "the check passed a catalogue with faults:\n${output}")
endif()
foreach(expected
        "not translated: \"a message in the sources that the catalogue lacks\""
        "not translated: \"a message left untranslated\""
        "not translated: \"a message of many lines,\\n\""
        "fuzzy: \"a message whose translation is fuzzy\""
        "no longer in the sources: \"a message the sources no longer have\""
        "number of format specifications in 'msgid' and 'msgstr' does not match")
    string(FIND "${output}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the check did not report ${expected}; it said:\n${output}")
    endif()
endforeach()
string(FIND "${output}" "translated as it should be" at)
if(NOT at EQUAL -1)
    message(FATAL_ERROR "the check refused a good message:\n${output}")
endif()
