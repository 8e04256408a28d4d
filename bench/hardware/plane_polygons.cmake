# The generated map comes from the fixture builder.
target_link_libraries(${target} PRIVATE yrvo_fixtures)
