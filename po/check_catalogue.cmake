# cmake -DXGETTEXT=.. -DMSGMERGE=.. -DMSGATTRIB=.. -DMSGFMT=.. -DROOT=<source tree> -DPO=<lang.po>
#       -DWORK=<scratch dir> -P check_catalogue.cmake
# The catalogue is complete: xgettext finds every marked message of src/,
# apps/ and tools/, and each has a translation in PO that is neither fuzzy nor
# empty; PO holds no message the sources no longer have; msgfmt --check
# (formats, plural forms, header) passes. To bring PO up to date, build the
# target update-po, then translate what it left empty.
cmake_minimum_required(VERSION 3.20)
file(MAKE_DIRECTORY ${WORK})
set(pot ${WORK}/quizroom.pot)
set(OUTPUT ${pot})
include(${CMAKE_CURRENT_LIST_DIR}/make_pot.cmake)

# The catalogue as the sources would have it: messages it lacks come in
# untranslated, and those the sources no longer have go obsolete.
set(merged ${WORK}/merged.po)
execute_process(COMMAND ${MSGMERGE} --quiet --no-fuzzy-matching --no-location --output-file=${merged}
                        ${PO} ${pot}
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "msgmerge failed (${status}):\n${errors}")
endif()

set(problems)
# The msgids of the merged catalogue's entries that msgattrib picks.
function(entries kind)
    execute_process(COMMAND ${MSGATTRIB} ${ARGN} --no-wrap ${merged} OUTPUT_VARIABLE picked)
    # A msgid of many lines starts with "" and goes on in the next; the
    # header's is "" alone.
    string(REGEX MATCHALL "\n(#~ )?msgid \"[^\n]*\"(\n(#~ )?\"[^\n]*\")?" ids "${picked}")
    list(FILTER ids EXCLUDE REGEX "msgid \"\"$")
    foreach(id ${ids})
        string(REGEX REPLACE "^\n(#~ )?msgid (\"\"\n(#~ )?)?" "" id "${id}")
        list(APPEND problems "${kind}: ${id}")
    endforeach()
    set(problems ${problems} PARENT_SCOPE)
endfunction()
entries("not translated" --untranslated --no-obsolete)
entries("fuzzy" --only-fuzzy --no-obsolete)
entries("no longer in the sources" --only-obsolete)
execute_process(COMMAND ${MSGFMT} --check --statistics --output-file=/dev/null ${PO}
                RESULT_VARIABLE status ERROR_VARIABLE statistics)
if(NOT status EQUAL 0)
    list(APPEND problems "msgfmt --check: ${statistics}")
endif()

if(problems)
    list(JOIN problems "\n" report)
    message(FATAL_ERROR "${PO} is not complete:\n${report}\n"
                        "To bring it up to date, build the target update-po "
                        "(cmake --build build --target update-po), then translate.")
endif()
string(STRIP "${statistics}" statistics)
message(STATUS "${PO} is complete: ${statistics}")
