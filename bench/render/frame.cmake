# The frame is drawn by the game started as the render shot starts it, on the
# generated data; the generated level is written with the fixture builder and
# gets its nodes from the node builder, as the base data's maps do.
target_link_libraries(${target} PRIVATE yrvo_rendershot yrvo_fixtures)
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tools/basedata/mapcheck.cpp)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tools)
target_compile_definitions(${target} PRIVATE YRVO_DATA_DIR="${YRVO_DATA_DIR}" YRVO_NODEBUILDER="${YRVO_NODEBUILDER}")
add_dependencies(${target} yrvo_basedata)
