// Public-address discovery, and the secure random source the netplay shares.
#pragma once

#include <cstddef>

// Fills the buffer with cryptographically secure random bytes from the system.
void csprng(void *buffer, std::size_t length);
