# OpenSSL's MD5 is the reference this benchmark measures against.
find_package(OpenSSL REQUIRED)
target_link_libraries(${target} PRIVATE OpenSSL::Crypto)
