# cmake -DXGETTEXT=.. -DROOT=<source tree> -DOUTPUT=<file.pot> -P make_pot.cmake
# The message template: every marked message of src/, apps/ and tools/, as
# xgettext finds them with the keywords and flags of src/i18n/messages.h.
# Without source locations or its creation date, so that the template kept in
# the tree changes only when a message does.
cmake_minimum_required(VERSION 3.20)
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/src/*.cpp ${ROOT}/src/*.h ${ROOT}/apps/*.cpp
     ${ROOT}/apps/*.h ${ROOT}/tools/*.cpp ${ROOT}/tools/*.h)
list(SORT sources)
execute_process(
    COMMAND ${XGETTEXT} --language=C++ --from-code=UTF-8 --keyword=tr --keyword=trn:1,2
            --keyword=mark --keyword=markCounted:1,2 --flag=fill:1:c-format
            --add-comments=TRANSLATORS: --no-location --package-name=quizroom
            --msgid-bugs-address=quizroom@localhost --directory=${ROOT} --output=${OUTPUT}
            ${sources}
    RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "xgettext failed (${status}):\n${errors}")
endif()
file(READ ${OUTPUT} template)
string(REGEX REPLACE "\"POT-Creation-Date: [^\"]*\"\n" "" template "${template}")
file(WRITE ${OUTPUT} "${template}")
