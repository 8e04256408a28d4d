/*
 * Converts bytes to Base64 and back, three bytes to four characters at a time, with a short last
 * group handled apart. The decoder's table is built at compile time from the encoder's alphabet,
 * so the two cannot drift apart. Neither function checks the room in dest; the caller sizes it
 * with the length helpers in the header.
 */
#include "modp_b64/modp_b64.h"

#include <array>
#include <cstdint>

namespace
{

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Valid values end at 63 and leave the top two bits clear, so one test of the combined values
// against 0xC0 finds a bad character among them.
constexpr uint8_t kBad = 0xFF;

constexpr std::array<uint8_t, 256> make_decode_table()
{
	std::array<uint8_t, 256> table{};
	table.fill(kBad);
	for (uint8_t i = 0; i < 64; i++)
		table[static_cast<unsigned char>(kAlphabet[i])] = i;
	return table;
}

constexpr std::array<uint8_t, 256> kDecode = make_decode_table();

} // namespace

std::size_t modp_b64_encode(char *dest, const char *src, std::size_t len)
{
	const unsigned char *s = reinterpret_cast<const unsigned char *>(src);
	char *d = dest;
	std::size_t i = 0;
	for (; i + 3 <= len; i += 3)
	{
		uint32_t v = static_cast<uint32_t>(s[i]) << 16 | static_cast<uint32_t>(s[i + 1]) << 8 | s[i + 2];
		*d++ = kAlphabet[v >> 18];
		*d++ = kAlphabet[(v >> 12) & 63];
		*d++ = kAlphabet[(v >> 6) & 63];
		*d++ = kAlphabet[v & 63];
	}
	std::size_t rest = len - i;
	if (rest)
	{
		// Missing bytes count as zero bits: "Ma" gives the values 19, 22 and 4 and becomes "TWE=".
		uint32_t v = static_cast<uint32_t>(s[i]) << 16;
		if (rest == 2)
			v |= static_cast<uint32_t>(s[i + 1]) << 8;
		*d++ = kAlphabet[v >> 18];
		*d++ = kAlphabet[(v >> 12) & 63];
		*d++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
		*d++ = '=';
	}
	*d = '\0';
	return static_cast<std::size_t>(d - dest);
}

std::size_t modp_b64_decode(char *dest, const char *src, std::size_t len)
{
	if (len == 0)
		return 0;
	// Text without its padding is refused, as its length is not a multiple of four.
	if (len < 4 || len % 4 != 0)
		return MODP_B64_ERROR;
	const unsigned char *s = reinterpret_cast<const unsigned char *>(src);
	// Up to two trailing "=" are padding; any other "=" fails the table lookup.
	if (s[len - 1] == '=')
	{
		len--;
		if (s[len - 1] == '=')
			len--;
	}
	unsigned char *d = reinterpret_cast<unsigned char *>(dest);
	std::size_t i = 0;
	for (; i + 4 <= len; i += 4)
	{
		uint8_t a = kDecode[s[i]], b = kDecode[s[i + 1]], c = kDecode[s[i + 2]], e = kDecode[s[i + 3]];
		if ((a | b | c | e) & 0xC0)
			return MODP_B64_ERROR;
		uint32_t v = static_cast<uint32_t>(a) << 18 | static_cast<uint32_t>(b) << 12 | static_cast<uint32_t>(c) << 6 |
			e;
		*d++ = static_cast<unsigned char>(v >> 16);
		*d++ = static_cast<unsigned char>(v >> 8);
		*d++ = static_cast<unsigned char>(v);
	}
	std::size_t rest = len - i;
	if (rest == 1)
		return MODP_B64_ERROR;
	if (rest)
	{
		uint8_t a = kDecode[s[i]], b = kDecode[s[i + 1]];
		// For "TWE=" three characters remain: 19 << 2 | 22 >> 4 is 77, "M", and the low byte of 22
		// << 4 | 4 >> 2 is 97, "a".
		uint8_t c = rest == 3 ? kDecode[s[i + 2]] : 0;
		if ((a | b | c) & 0xC0)
			return MODP_B64_ERROR;
		*d++ = static_cast<unsigned char>(a << 2 | b >> 4);
		if (rest == 3)
			*d++ = static_cast<unsigned char>(b << 4 | c >> 2);
	}
	return static_cast<std::size_t>(d - reinterpret_cast<unsigned char *>(dest));
}
