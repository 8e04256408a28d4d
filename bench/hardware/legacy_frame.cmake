# The game is started as the render shot starts it, in its window, on the
# generated data.
target_link_libraries(${target} PRIVATE yrvo_rendershot)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tools)
target_compile_definitions(${target} PRIVATE YRVO_DATA_DIR="${YRVO_DATA_DIR}")
add_dependencies(${target} yrvo_basedata)
