# The sprite file is built with the fixture builder.
target_link_libraries(${target} PRIVATE yrvo_fixtures)
