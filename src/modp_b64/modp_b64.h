// Base64 with the standard alphabet and "=" padding (RFC 4648, section 4).
#pragma once

#include <cstddef>

// Returned by modp_b64_decode for text that is not valid Base64.
constexpr std::size_t MODP_B64_ERROR = static_cast<std::size_t>(-1);

// Room the encoder needs for len bytes, terminator included.
constexpr std::size_t modp_b64_encode_len(std::size_t len)
{
	return (len + 2) / 3 * 4 + 1;
}
// Room the decoder needs for a text of len characters.
constexpr std::size_t modp_b64_decode_len(std::size_t len)
{
	return len / 4 * 3 + 2;
}

// Writes the padded encoding and a terminating zero; returns its length
// without the terminator.
std::size_t modp_b64_encode(char *dest, const char *src, std::size_t len);
// Decodes len characters (no terminator needed); returns the number of bytes
// written or MODP_B64_ERROR. Writes no terminator; on error part of dest may
// have been written.
std::size_t modp_b64_decode(char *dest, const char *src, std::size_t len);
