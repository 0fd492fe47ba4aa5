# The built-in faces come from Debian's font packages (fonts-paratype,
# fonts-lato) under the file names the client looks for, with the local
# font configuration beside them: <program folder>/settings/font.ini and
# <program folder>/settings/fonts/*.ttf.

set(VURO_BUILTIN_FONT_DIR_PARATYPE /usr/share/fonts/truetype/paratype)
set(VURO_BUILTIN_FONT_DIR_LATO /usr/share/fonts/truetype/lato)

# Pairs of source file and installed name.
set(VURO_BUILTIN_FONTS
  ${VURO_BUILTIN_FONT_DIR_PARATYPE}/PTS55F.ttf PTS55E.ttf
  ${VURO_BUILTIN_FONT_DIR_PARATYPE}/PTS75F.ttf PTS75F.ttf
  ${VURO_BUILTIN_FONT_DIR_PARATYPE}/PTS76F.ttf PTS76F.ttf
  ${VURO_BUILTIN_FONT_DIR_PARATYPE}/PTS56F.ttf PTS56F.ttf
  ${VURO_BUILTIN_FONT_DIR_LATO}/Lato-Regular.ttf lato-regular.ttf
  ${VURO_BUILTIN_FONT_DIR_LATO}/Lato-Bold.ttf lato-bold.ttf
  ${VURO_BUILTIN_FONT_DIR_LATO}/Lato-Italic.ttf lato-italic.ttf
)

# The settings folder, staged once per build tree.
set(VURO_BUILTIN_SETTINGS_DIR ${CMAKE_BINARY_DIR}/builtin-settings/settings)

function(vuro_stage_builtin_fonts)
  set(outputs)
  set(commands)
  list(LENGTH VURO_BUILTIN_FONTS count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET VURO_BUILTIN_FONTS ${i} source)
    list(GET VURO_BUILTIN_FONTS ${j} name)
    if(NOT EXISTS ${source})
      message(FATAL_ERROR "Built-in font ${source} is missing: install fonts-paratype and fonts-lato")
    endif()
    set(target ${VURO_BUILTIN_SETTINGS_DIR}/fonts/${name})
    add_custom_command(OUTPUT ${target}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${target}
      DEPENDS ${source}
      VERBATIM)
    list(APPEND outputs ${target})
  endforeach()
  set(ini ${VURO_BUILTIN_SETTINGS_DIR}/font.ini)
  add_custom_command(OUTPUT ${ini}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/data/settings/font.ini ${ini}
    DEPENDS ${CMAKE_SOURCE_DIR}/data/settings/font.ini
    VERBATIM)
  list(APPEND outputs ${ini})
  add_custom_target(vuro_builtin_fonts DEPENDS ${outputs})
endfunction()

# Puts the settings folder beside the executable of `target` after each build.
function(vuro_add_builtin_fonts target)
  add_dependencies(${target} vuro_builtin_fonts)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${VURO_BUILTIN_SETTINGS_DIR} $<TARGET_FILE_DIR:${target}>/settings
    VERBATIM)
endfunction()
