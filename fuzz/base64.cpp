// Base64 text decoded, and bytes encoded and decoded back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "modp_b64/modp_b64.h"

// The input is used twice: as Base64 text whose decoding result is ignored, then as raw bytes that
// must survive encoding and decoding unchanged, or the process aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const char *text = reinterpret_cast<const char *>(data);
	std::vector<char> decoded(modp_b64_decode_len(size));
	modp_b64_decode(decoded.data(), text, size);

	std::vector<char> encoded(modp_b64_encode_len(size));
	const size_t length = modp_b64_encode(encoded.data(), text, size);
	std::vector<char> back(modp_b64_decode_len(length));
	const size_t got = modp_b64_decode(back.data(), encoded.data(), length);
	// Empty input compares lengths alone, because memcmp must not receive a null pointer even for
	// zero bytes.
	if (got != size || (size && std::memcmp(back.data(), data, size) != 0))
		std::abort();
	return 0;
}
