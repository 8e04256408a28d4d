# The skins are loaded from an archive built with the fixture builder.
target_link_libraries(${target} PRIVATE yrvo_fixtures)
