# Fails when a file under FOLDER includes a header of a layer that ALLOWED ("a|b") does not name.

file(GLOB_RECURSE files ${FOLDER}/*.cpp ${FOLDER}/*.hpp)
foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "^#include \"")
    list(FILTER includes EXCLUDE REGEX "\"(${ALLOWED})/")
    if(includes)
        message(SEND_ERROR "${file} reaches outside the layers that it may use: ${includes}")
    endif()
endforeach()
