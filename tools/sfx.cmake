# The built-in sound rows and their sfx_ numbers, made from data/sounds/sfx.txt.
add_executable(gen_sfx ${CMAKE_CURRENT_LIST_DIR}/gen_sfx.cpp)
set(YRVO_SFX_TABLE ${PROJECT_SOURCE_DIR}/data/sounds/sfx.txt)
set(YRVO_SFX_ROWS ${YRVO_GENERATED_DIR}/resources/sfx_rows.inc)
set(YRVO_SFX_NUMBERS ${YRVO_GENERATED_DIR}/info/sfx_numbers.h)
file(MAKE_DIRECTORY ${YRVO_GENERATED_DIR}/resources ${YRVO_GENERATED_DIR}/info)
add_custom_command(
  OUTPUT ${YRVO_SFX_ROWS} ${YRVO_SFX_NUMBERS}
  COMMAND gen_sfx ${YRVO_SFX_TABLE} ${YRVO_SFX_ROWS} ${YRVO_SFX_NUMBERS}
  DEPENDS gen_sfx ${YRVO_SFX_TABLE}
  COMMENT "Making the built-in sound rows"
  VERBATIM)
add_custom_target(yrvo_sfx DEPENDS ${YRVO_SFX_ROWS} ${YRVO_SFX_NUMBERS})
list(APPEND YRVO_GENERATED_SOURCES ${YRVO_SFX_NUMBERS})
