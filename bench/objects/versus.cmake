# The rooms come from the fixture builder.
target_link_libraries(${target} PRIVATE yrvo_fixtures)
