# The race runs in the game started as the render shot starts it, on the generated data.
target_link_libraries(${target} PRIVATE yrvo_rendershot)
target_compile_definitions(${target} PRIVATE YRVO_DATA_DIR="${YRVO_DATA_DIR}")
add_dependencies(${target} yrvo_basedata)
