// EdDSA over edwards25519 with BLAKE2b-512 as its hash: the profiles' key
// pairs and the join handshake's signatures. A secret key is the 32-byte seed
// followed by the public key.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t EDDSA_SEEDBYTES = 32, EDDSA_PUBLICKEYBYTES = 32, EDDSA_SECRETKEYBYTES = 64,
							 EDDSA_SIGNATUREBYTES = 64;

// The key pair of a seed; false only when the library cannot start.
bool crypto_eddsa_key_pair(uint8_t secretkey[64], uint8_t publickey[32], const uint8_t seed[32]);
// A key pair from a seed of the system's secure random source; false when
// the source or the library fails.
bool crypto_eddsa_new_key_pair(uint8_t secretkey[64], uint8_t publickey[32]);
// Signs the message with the secret key (seed and public key).
void crypto_eddsa_sign(uint8_t signature[64], const uint8_t secretkey[64], const uint8_t *message, std::size_t length);
// True when the signature is the key's over the message. Strict: the key and
// the signature's point must be canonical and not of small order, its scalar
// below the group order.
bool crypto_eddsa_check(const uint8_t signature[64], const uint8_t publickey[32], const uint8_t *message,
	std::size_t length);
