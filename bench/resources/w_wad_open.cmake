# Archives for the benchmark are built with the fixture builder.
target_link_libraries(${target} PRIVATE yrvo_fixtures)
# The listing is timed through restool, run as a child process.
add_dependencies(${target} restool)
target_compile_definitions(${target} PRIVATE YRVO_RESTOOL_PATH="$<TARGET_FILE:restool>")
