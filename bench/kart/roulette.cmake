# The karts drive the generated base data's first track.
target_compile_definitions(${target} PRIVATE YRVO_DATA_DIR="${YRVO_DATA_DIR}")
add_dependencies(${target} yrvo_basedata)
