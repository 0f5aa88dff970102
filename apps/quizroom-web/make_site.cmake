# cmake -DSOURCE= -DPAPAPARSE= -DMODULE= -DDATA= -DSITE= -DCOMPRESS= -DBASE64= -P make_site.cmake
# site/index.html loads its scripts beside it, and the page fetches the
# compressed module and data files; site/quizroom.html holds them all, the
# compressed files as base64 in script elements that do not run.
file(MAKE_DIRECTORY ${SITE})
file(READ ${SOURCE}/index.html page)

file(COPY_FILE ${PAPAPARSE} ${SITE}/papaparse.min.js)
file(COPY_FILE ${SOURCE}/page.js ${SITE}/page.js)
file(COPY_FILE ${MODULE}.js ${SITE}/quizroom.js)
file(COPY_FILE ${DATA} ${SITE}/quizroom-data.gz)
execute_process(COMMAND ${COMPRESS} ${MODULE}.wasm OUTPUT_FILE ${SITE}/quizroom.wasm.gz
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${MODULE}.wasm could not be compressed")
endif()
# The module of an older build, uncompressed, is no longer the site's.
file(REMOVE ${SITE}/quizroom.wasm)
set(tags "<script src=\"papaparse.min.js\"></script>\n<script src=\"quizroom.js\"></script>\n<script src=\"page.js\"></script>")
string(REPLACE "<!--SCRIPTS-->" "${tags}" site_page "${page}")
file(WRITE ${SITE}/index.html "${site_page}")

set(inline "")
foreach(id_file "quizroom-wasm=${SITE}/quizroom.wasm.gz" "quizroom-data=${DATA}")
    string(FIND "${id_file}" "=" equals)
    string(SUBSTRING "${id_file}" 0 ${equals} id)
    math(EXPR from "${equals} + 1")
    string(SUBSTRING "${id_file}" ${from} -1 file)
    execute_process(COMMAND ${BASE64} -w 0 ${file} OUTPUT_VARIABLE encoded RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${file} could not be put in base64")
    endif()
    string(APPEND inline "<script id=\"${id}\" type=\"application/gzip;base64\">${encoded}</script>\n")
endforeach()
foreach(script ${PAPAPARSE} ${MODULE}.js ${SOURCE}/page.js)
    file(READ ${script} text)
    string(FIND "${text}" "</script" closing)
    if(NOT closing EQUAL -1)
        message(FATAL_ERROR "${script} holds </script, which would end its inline script")
    endif()
    string(APPEND inline "<script>\n${text}\n</script>\n")
endforeach()
string(REPLACE "<!--SCRIPTS-->" "${inline}" single_page "${page}")
file(WRITE ${SITE}/quizroom.html "${single_page}")
