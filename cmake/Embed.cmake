# keldora_embed(<layer> <file>...)
#
# Builds files into a layer. The generated header "<layer>/embedded.hpp" declares a function for
# each: data/trial-words.txt becomes `std::string_view keldora::<layer>::embedded::trial_words()`.
function(keldora_embed layer)
    set(declarations "")
    set(definitions "")
    set(paths "")
    foreach(file IN LISTS ARGN)
        cmake_path(ABSOLUTE_PATH file OUTPUT_VARIABLE path)
        cmake_path(GET file STEM stem)
        string(MAKE_C_IDENTIFIER ${stem} name)
        set(symbol keldora_${layer}_${name})
        list(APPEND paths ${path})
        string(APPEND declarations "[[nodiscard]] std::string_view ${name}();\n")
        string(APPEND definitions
            "asm(R\"(.pushsection .rodata\n${symbol}: .incbin \"${path}\"\n${symbol}_end:\n.popsection)\");\n"
            "extern \"C\" const char ${symbol}[], ${symbol}_end[];\n"
            "std::string_view ${name}() { return {${symbol}, ${symbol}_end}; }\n")
    endforeach()

    set(stem ${PROJECT_BINARY_DIR}/src/${layer}/embedded)
    set(opening "namespace keldora::${layer}::embedded {")
    file(CONFIGURE OUTPUT ${stem}.hpp CONTENT "#pragma once\n#include <string_view>\n${opening}\n${declarations}}\n")
    file(CONFIGURE OUTPUT ${stem}.cpp CONTENT "#include \"${layer}/embedded.hpp\"\n${opening}\n${definitions}}\n")
    set_source_files_properties(${stem}.cpp PROPERTIES OBJECT_DEPENDS "${paths}")
    target_sources(keldora_${layer} PRIVATE ${stem}.cpp)
endfunction()
