// The signature scheme, built from libsodium's group and scalar operations:
// libsodium's own signatures hash with SHA-512, this scheme with BLAKE2b-512.
#include "net/k_eddsa.h"

#include <cstring>

#include <sodium.h>

#include "net/stun.h"

namespace
{
constexpr std::size_t HASHBYTES = 64;

// BLAKE2b-512 over up to three pieces, one after the other.
void Hash(uint8_t out[HASHBYTES], const uint8_t *a, std::size_t alength, const uint8_t *b, std::size_t blength,
	const uint8_t *c, std::size_t clength)
{
	crypto_generichash_state state;
	crypto_generichash_init(&state, nullptr, 0, HASHBYTES);
	crypto_generichash_update(&state, a, alength);
	crypto_generichash_update(&state, b, blength);
	crypto_generichash_update(&state, c, clength);
	crypto_generichash_final(&state, out, HASHBYTES);
}

// The secret scalar is the clamped first half of the seed's hash, the nonce
// prefix its second half.
void ExpandSeed(uint8_t expanded[HASHBYTES], const uint8_t seed[32])
{
	crypto_generichash(expanded, HASHBYTES, seed, EDDSA_SEEDBYTES, nullptr, 0);
	expanded[0] &= 248;
	expanded[31] &= 127;
	expanded[31] |= 64;
}

// The challenge scalar H(R || A || M) mod L.
void ChallengeScalar(uint8_t k[32], const uint8_t r[32], const uint8_t publickey[32], const uint8_t *message,
	std::size_t length)
{
	uint8_t hash[HASHBYTES];
	Hash(hash, r, 32, publickey, EDDSA_PUBLICKEYBYTES, message, length);
	crypto_core_ed25519_scalar_reduce(k, hash);
}

// Whether the 32 bytes are a scalar below the group order L.
bool CanonicalScalar(const uint8_t s[32])
{
	static constexpr uint8_t order[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7, 0xa2, 0xde,
		0xf9, 0xde, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
		0x10};
	for (int32_t i = 31; i >= 0; i--)
		if (s[i] != order[i])
			return s[i] < order[i];
	return false;
}
} // namespace

bool crypto_eddsa_key_pair(uint8_t secretkey[64], uint8_t publickey[32], const uint8_t seed[32])
{
	if (sodium_init() < 0)
		return false;
	uint8_t expanded[HASHBYTES];
	ExpandSeed(expanded, seed);
	const bool made = crypto_scalarmult_ed25519_base_noclamp(publickey, expanded) == 0;
	std::memmove(secretkey, seed, EDDSA_SEEDBYTES);
	std::memcpy(secretkey + EDDSA_SEEDBYTES, publickey, EDDSA_PUBLICKEYBYTES);
	sodium_memzero(expanded, sizeof expanded);
	return made;
}

bool crypto_eddsa_new_key_pair(uint8_t secretkey[64], uint8_t publickey[32])
{
	uint8_t seed[EDDSA_SEEDBYTES];
	const bool made = csprng(seed, sizeof seed) && crypto_eddsa_key_pair(secretkey, publickey, seed);
	sodium_memzero(seed, sizeof seed);
	return made;
}

void crypto_eddsa_sign(uint8_t signature[64], const uint8_t secretkey[64], const uint8_t *message, std::size_t length)
{
	uint8_t expanded[HASHBYTES], wide[HASHBYTES], r[32], k[32], a[32], ka[32];
	ExpandSeed(expanded, secretkey);
	Hash(wide, expanded + 32, 32, message, length, nullptr, 0);
	crypto_core_ed25519_scalar_reduce(r, wide);
	crypto_scalarmult_ed25519_base_noclamp(signature, r);
	ChallengeScalar(k, signature, secretkey + EDDSA_SEEDBYTES, message, length);
	// The clamped scalar may exceed L: reduce it before the product.
	std::memset(wide, 0, sizeof wide);
	std::memcpy(wide, expanded, 32);
	crypto_core_ed25519_scalar_reduce(a, wide);
	crypto_core_ed25519_scalar_mul(ka, k, a);
	crypto_core_ed25519_scalar_add(signature + 32, r, ka);
	sodium_memzero(expanded, sizeof expanded);
	sodium_memzero(wide, sizeof wide);
	sodium_memzero(r, sizeof r);
	sodium_memzero(a, sizeof a);
	sodium_memzero(ka, sizeof ka);
}

bool crypto_eddsa_check(const uint8_t signature[64], const uint8_t publickey[32], const uint8_t *message,
	std::size_t length)
{
	if (sodium_init() < 0)
		return false;
	const uint8_t *r = signature, *s = signature + 32;
	// The key's strict checks (a canonical encoding, not of small order, in the
	// main subgroup) are those of the variable-base multiplication below. R
	// needs none of its own: it must equal the canonical encoding of s·B − k·A,
	// a point of the main subgroup, where only the identity has small order.
	static constexpr uint8_t kIdentity[32] = {1};
	if (!CanonicalScalar(s) || sodium_memcmp(r, kIdentity, 32) == 0)
		return false;
	// R must equal s·B − k·A.
	uint8_t k[32], negk[32], sb[32], kminusa[32], expected[32];
	ChallengeScalar(k, r, publickey, message, length);
	crypto_core_ed25519_scalar_negate(negk, k);
	if (crypto_scalarmult_ed25519_base_noclamp(sb, s) != 0 ||
		crypto_scalarmult_ed25519_noclamp(kminusa, negk, publickey) != 0)
		return false;
	crypto_core_ed25519_add(expected, sb, kminusa);
	return sodium_memcmp(expected, r, 32) == 0;
}
