# cmake -DSOURCE= -DPAPAPARSE= -DMODULE= -DSINGLE= -DSITE= -P make_site.cmake
# site/index.html loads its scripts and the module beside it; site/quizroom.html
# holds them all, the module with its WebAssembly and the bank inside.
file(MAKE_DIRECTORY ${SITE})
file(READ ${SOURCE}/index.html page)

file(COPY_FILE ${PAPAPARSE} ${SITE}/papaparse.min.js)
file(COPY_FILE ${SOURCE}/page.js ${SITE}/page.js)
file(COPY_FILE ${MODULE}.js ${SITE}/quizroom.js)
file(COPY_FILE ${MODULE}.wasm ${SITE}/quizroom.wasm)
set(tags "<script src=\"papaparse.min.js\"></script>\n<script src=\"quizroom.js\"></script>\n<script src=\"page.js\"></script>")
string(REPLACE "<!--SCRIPTS-->" "${tags}" site_page "${page}")
file(WRITE ${SITE}/index.html "${site_page}")

set(inline "")
foreach(script ${PAPAPARSE} ${SINGLE} ${SOURCE}/page.js)
    file(READ ${script} text)
    string(FIND "${text}" "</script" closing)
    if(NOT closing EQUAL -1)
        message(FATAL_ERROR "${script} holds </script, which would end its inline script")
    endif()
    string(APPEND inline "<script>\n${text}\n</script>\n")
endforeach()
string(REPLACE "<!--SCRIPTS-->" "${inline}" single_page "${page}")
file(WRITE ${SITE}/quizroom.html "${single_page}")
