# The game is started as the render shot starts it, on the generated data; the
# legacy renderer draws into the tests' recording driver.
target_link_libraries(${target} PRIVATE yrvo_rendershot yrvo_fixtures)
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/hardware/fake_driver.cpp)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tools ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(${target} PRIVATE YRVO_DATA_DIR="${YRVO_DATA_DIR}")
add_dependencies(${target} yrvo_basedata)
