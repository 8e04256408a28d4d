# The frame draws the base archives' menu pictures.
target_compile_definitions(${target} PRIVATE YRVO_DATA_DIR="${YRVO_DATA_DIR}")
add_dependencies(${target} yrvo_basedata)
