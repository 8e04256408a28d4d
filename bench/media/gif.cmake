# The reference encoder is giflib (libgif-dev, linked by this benchmark and the
# tests only); the palette's archive is built with the fixture builder.
find_package(GIF REQUIRED)
target_link_libraries(${target} PRIVATE GIF::GIF yrvo_fixtures)
