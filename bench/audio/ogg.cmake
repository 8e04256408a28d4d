# libvorbisfile is the decoder's reference; the stream is encoded at start.
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
target_link_libraries(${target} PRIVATE PkgConfig::VORBISFILE yrvo_fixtures_ogg)
