# The game and restool run as child processes on the generated base data.
add_dependencies(${target} quelvarine restool yrvo_basedata)
target_compile_definitions(${target} PRIVATE YRVO_PROGRAM_PATH="$<TARGET_FILE:quelvarine>"
  YRVO_RESTOOL_PATH="$<TARGET_FILE:restool>" YRVO_DATA_DIR="${YRVO_DATA_DIR}")
