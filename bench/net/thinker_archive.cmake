# The level comes from the fixture builder; the characters from the base data.
target_link_libraries(${target} PRIVATE yrvo_fixtures)
target_compile_definitions(${target} PRIVATE YRVO_DATA_DIR="${YRVO_DATA_DIR}")
add_dependencies(${target} yrvo_basedata)
