// Passwords typed in the extras menu and on the first-run screen.
#pragma once

#include <cstdint>
#include <string>

// Bytes of a password digest and of its salt.
constexpr std::size_t PW_DIGESTBYTES = 64;
constexpr std::size_t PW_SALTBYTES = 16;
// The salt of every password digest.
extern const char kQVSalt[PW_SALTBYTES + 1];

// Builds the table of built-in passwords from their digests.
void M_PasswordInit();
// The built-in passwords back to their own digests.
void M_ResetPasswords();
// Hashes the password (as given) with the salt's 16 bytes into out; none
// (out untouched) when the work area cannot be had.
uint8_t *M_HashPassword(uint8_t out[PW_DIGESTBYTES], const char *password, const char *salt);
// Tries a typed password: 0 nothing matched, 1 a built-in one ran its effect,
// 2 a password condition was met. conditions: try the conditions' passwords too.
int32_t M_TryPassword(const char *password, bool conditions);
// Whether the password hashes to the Base64 digest.
bool M_TryExactPassword(const char *password, const char *digest);
// The Base64 digest text of a password, as the built-in table and definition files hold it.
std::string M_PasswordDigestText(const char *password);

// Test seam: the digest (Base64) of built-in password n (0..19); false when out of range.
bool M_SetBuiltInPasswordDigest(std::size_t n, const char *digest);
