# Binary files compiled into a program as byte arrays.
#
# vuro_embed_file(target SYMBOL name FILE path): adds to target a generated
# source that defines `extern const unsigned char name[]` and
# `extern const size_t name_size` holding the file's bytes.
set(VURO_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_file.cmake)

function(vuro_embed_file target)
  cmake_parse_arguments(ARG "" "SYMBOL;FILE" "" ${ARGN})
  get_filename_component(input ${ARG_FILE} ABSOLUTE)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/embedded/${ARG_SYMBOL}.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DSYMBOL=${ARG_SYMBOL}
            -P ${VURO_EMBED_SCRIPT}
    DEPENDS ${input} ${VURO_EMBED_SCRIPT}
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
