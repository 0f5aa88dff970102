# cmake -DBANK= -DDATA= -DCOMPRESS= -DOUT= -P pack_data.cmake
# The page's data files in one, OUT.gz: for each file its path in the
# module's file system (bank/NAME, locale/...), a line feed, its size in
# bytes, a line feed and its bytes. The bank is every file the bank tool
# left in BANK (none of its own temporary ones, which start with a dot).
file(GLOB bank_files RELATIVE ${BANK} ${BANK}/*)
list(SORT bank_files)
set(entries)
foreach(name ${bank_files})
    if(NOT name MATCHES "^[.]" AND NOT IS_DIRECTORY ${BANK}/${name})
        list(APPEND entries "bank/${name}=${BANK}/${name}")
    endif()
endforeach()
file(GLOB_RECURSE catalogues RELATIVE ${DATA} ${DATA}/locale/*.mo)
list(SORT catalogues)
foreach(name ${catalogues})
    list(APPEND entries "${name}=${DATA}/${name}")
endforeach()

# CMake writes only text: the heads are written as text files and joined
# with the files' own bytes by cmake -E cat.
set(pieces)
set(index 0)
file(MAKE_DIRECTORY ${OUT}.d)
foreach(entry ${entries})
    string(FIND "${entry}" "=" equals)
    string(SUBSTRING "${entry}" 0 ${equals} path)
    math(EXPR from "${equals} + 1")
    string(SUBSTRING "${entry}" ${from} -1 file)
    file(SIZE ${file} size)
    file(WRITE ${OUT}.d/${index}.head "${path}\n${size}\n")
    list(APPEND pieces ${OUT}.d/${index}.head ${file})
    math(EXPR index "${index} + 1")
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${pieces} OUTPUT_FILE ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the data files could not be joined")
endif()
file(REMOVE_RECURSE ${OUT}.d)
# Neither a name nor a time inside, so the same files give the same bytes.
execute_process(COMMAND ${COMPRESS} ${OUT} OUTPUT_FILE ${OUT}.gz RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OUT} could not be compressed")
endif()
file(REMOVE ${OUT})
