target_link_libraries(${target} PRIVATE yrvo_fixtures)
