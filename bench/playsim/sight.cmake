# The rooms come from the fixture builder.
target_link_libraries(${target} PRIVATE yrvo_fixtures)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
