# The HUD's pictures come from the base archives the build made; the rooms from the fixture builder.
target_compile_definitions(${target} PRIVATE YRVO_DATA_DIR="${YRVO_DATA_DIR}")
add_dependencies(${target} yrvo_basedata)
target_link_libraries(${target} PRIVATE yrvo_fixtures)
