# cmake -DROOT=<a source tree> -P check_layers.cmake
# Holds every include of ours in the tree's src/, apps/ and tools/ (quoted,
# or in angle brackets under a folder of the table) to the table in
# layers.cmake: it must name a folder (folder/file.h) that is the includer's
# own or one its row allows. Every offending include is reported with its
# file, and the script fails if there is any.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)

if(NOT ROOT)
    message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P check_layers.cmake")
endif()

foreach(row ${QUIZROOM_LAYERS})
    if(NOT row MATCHES "^([^ :]+):(.*)$")
        message(FATAL_ERROR "layers.cmake: not a row: \"${row}\"")
    endif()
    set(folder ${CMAKE_MATCH_1})
    string(REGEX REPLACE "[ \t]+" ";" allowed "${CMAKE_MATCH_2}")
    list(REMOVE_ITEM allowed "")
    list(APPEND folders ${folder})
    string(REGEX REPLACE "/.*" "" root ${folder})
    list(APPEND roots ${root})
    set(allowed_${folder} ${folder} ${allowed} ${QUIZROOM_LAYERS_EVERYWHERE})
endforeach()

set(problems)
set(edges 0)
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/src/*.h ${ROOT}/src/*.cpp ${ROOT}/apps/*.h
     ${ROOT}/apps/*.cpp ${ROOT}/tools/*.h ${ROOT}/tools/*.cpp)
foreach(source ${sources})
    get_filename_component(folder ${source} DIRECTORY)
    string(REGEX REPLACE "^src/" "" folder ${folder})
    if(NOT folder IN_LIST folders)
        list(APPEND problems "${source}: its folder ${folder} has no row in the table of layers")
        continue()
    endif()
    file(STRINGS ${ROOT}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[^<\"]*[<\"]([^>\"]*)[>\"].*$" "\\1" header "${line}")
        string(REGEX REPLACE "/.*" "" root "${header}")
        if(line MATCHES "<" AND NOT root IN_LIST roots)
            continue()  # a system header
        endif()
        math(EXPR edges "${edges} + 1")
        get_filename_component(target "${header}" DIRECTORY)
        if(target STREQUAL "" OR header MATCHES "(^|/)\\.\\.?/")
            list(APPEND problems "${source}: includes \"${header}\", which names no folder")
        elseif(NOT target IN_LIST allowed_${folder})
            list(JOIN allowed_${folder} ", " may)
            list(APPEND problems
                 "${source}: ${folder} includes ${header}, but may include only from ${may}")
        endif()
    endforeach()
endforeach()

list(LENGTH sources files)
if(problems)
    list(JOIN problems "\n" report)
    message(FATAL_ERROR "Includes outside the table of layers (cmake/layers.cmake):\n${report}")
endif()
message(STATUS "${edges} includes in ${files} files keep to the table of layers")
