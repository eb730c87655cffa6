find_package(PkgConfig REQUIRED)

add_custom_target(programs)

# Links `target` with the libraries that pkg-config knows by the names that follow.
function(keldora_use_packages target scope)
    foreach(package IN LISTS ARGN)
        string(MAKE_C_IDENTIFIER ${package} name)
        if(NOT TARGET PkgConfig::${name})
            pkg_check_modules(${name} REQUIRED QUIET IMPORTED_TARGET GLOBAL ${package})
        endif()
        target_link_libraries(${target} ${scope} PkgConfig::${name})
    endforeach()
endfunction()

# keldora_layer(<name> [USES <layer>...] [PACKAGES <package>...] [PROGRAM <program>])
#
# Makes the library keldora_<name> of all sources in the current folder. With PROGRAM, main.cpp
# becomes that program. Including a header of a layer that USES does not name fails the build.
function(keldora_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 layer "" "PROGRAM" "USES;PACKAGES")
    file(GLOB_RECURSE files CONFIGURE_DEPENDS *.cpp *.hpp)
    set(sources ${files})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)

    set(allowed ${name} ${layer_USES})
    list(JOIN allowed "|" allowed)
    add_custom_command(
        OUTPUT includes.checked
        COMMAND ${CMAKE_COMMAND} -DALLOWED=${allowed} -DFOLDER=${CMAKE_CURRENT_SOURCE_DIR}
                -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
        COMMAND ${CMAKE_COMMAND} -E touch includes.checked
        DEPENDS ${files}
        COMMENT "Checking what ${name} includes"
        VERBATIM)

    add_library(keldora_${name} STATIC ${sources} includes.checked)
    target_include_directories(keldora_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/src)
    list(TRANSFORM layer_USES PREPEND keldora_)
    target_link_libraries(keldora_${name} PUBLIC ${layer_USES})
    keldora_use_packages(keldora_${name} PUBLIC ${layer_PACKAGES})

    if(layer_PROGRAM)
        add_executable(${layer_PROGRAM} main.cpp)
        target_link_libraries(${layer_PROGRAM} PRIVATE keldora_${name})
        add_dependencies(programs ${layer_PROGRAM})
    endif()
endfunction()
