# The cup is played by racesim's library in the game started as the render
# shot starts it, on the generated data and an add-on of copies of its circuit.
target_link_libraries(${target} PRIVATE yrvo_racesim yrvo_fixtures_cup)
target_compile_definitions(${target} PRIVATE YRVO_DATA_DIR="${YRVO_DATA_DIR}"
  YRVO_DATA_SOURCES="${PROJECT_SOURCE_DIR}/data" YRVO_NODEBUILDER="${YRVO_NODEBUILDER}")
add_dependencies(${target} yrvo_basedata)
