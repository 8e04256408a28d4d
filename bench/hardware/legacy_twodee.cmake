# The OpenGL 2 device reads its shaders from the base archive the build made;
# the pictures come from the fixture builder.
target_compile_definitions(${target} PRIVATE YRVO_DATA_DIR="${YRVO_DATA_DIR}")
add_dependencies(${target} yrvo_basedata)
target_link_libraries(${target} PRIVATE yrvo_fixtures)
