# libargon2 is the reference for the password hash.
find_library(YRVO_ARGON2_LIB argon2 REQUIRED)
target_link_libraries(${target} PRIVATE ${YRVO_ARGON2_LIB})
