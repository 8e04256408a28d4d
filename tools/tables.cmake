# The fine trigonometric tables are generated at build time: the arc-cosine
# table alone holds 131072 entries.
add_executable(gen_tables ${CMAKE_CURRENT_LIST_DIR}/gen_tables.cpp)
set(YRVO_TABLES_SOURCE ${YRVO_GENERATED_DIR}/tables_data.cpp)
add_custom_command(
  OUTPUT ${YRVO_TABLES_SOURCE}
  COMMAND gen_tables ${YRVO_TABLES_SOURCE}
  DEPENDS gen_tables
  COMMENT "Generating the fine trigonometric tables"
  VERBATIM)
add_custom_target(yrvo_tables DEPENDS ${YRVO_TABLES_SOURCE})
list(APPEND YRVO_GENERATED_SOURCES ${YRVO_TABLES_SOURCE})
