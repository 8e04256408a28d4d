// Public-address discovery over STUN (Binding Requests to the server of
// "stunserver"), and the secure random source the netplay shares.
#pragma once

#include <cstddef>
#include <cstdint>

// Fills the buffer with cryptographically secure random bytes from the system.
// False, with the buffer zeroed and an error printed, when the source fails.
bool csprng(void *buffer, std::size_t length);

// Receives this machine's public IPv4 address, in network byte order.
using stun_callback_t = void (*)(uint32_t address);
// The STUN protocol's fixed values.
inline constexpr uint32_t STUN_MAGIC_COOKIE = 0x2112A442;
inline constexpr uint16_t STUN_BINDING_REQUEST = 0x0001;
inline constexpr uint16_t STUN_BINDING_SUCCESS = 0x0101;
inline constexpr uint16_t STUN_XOR_MAPPED_ADDRESS = 0x0020;
// Pending callbacks beyond this are dropped.
inline constexpr std::size_t STUN_MAXPENDING = 16;

// Sends a Binding Request to "stunserver" (port 3478 when it names none); the
// callback gets the address from the answer. Nothing is sent, and the callback
// is dropped, when the setting is empty or the server cannot be reached.
void STUN_bind(stun_callback_t callback);
// Whether the datagram answers the last request; an answer hands its mapped
// address to every pending callback and empties the list.
bool STUN_got_response(const uint8_t *data, std::size_t length);
// No request pending, as at start-up.
void STUN_Reset();
