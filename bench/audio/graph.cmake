# libsamplerate's linear converter is the resampler's reference.
pkg_check_modules(SAMPLERATE REQUIRED IMPORTED_TARGET samplerate)
target_link_libraries(${target} PRIVATE PkgConfig::SAMPLERATE)
