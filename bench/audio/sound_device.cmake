# The Ogg song is encoded at start; libxmp alone is the module player's reference.
target_link_libraries(${target} PRIVATE yrvo_fixtures_ogg)
