/*
 * Computes MD5 digests: md5_init_ctx sets the chaining state, md5_process_bytes cuts the input
 * into 64-byte blocks for md5_process_block, and md5_finish_ctx pads the tail and writes the state
 * out. The context carries all state between calls. Fewer than 64 bytes wait in its buffer after
 * md5_process_bytes returns, and total counts just the bytes already hashed, so the message length
 * is total plus buflen. A finished context has hashed its padding too and needs md5_init_ctx
 * before the next message.
 */
#include "core/md5.h"

#include <algorithm>
#include <bit>
#include <cstring>

// The copy lets p have any alignment. Bytes 01 02 03 04 give 0x04030201 on either byte order.
static uint32_t load_le32(const unsigned char *p)
{
	uint32_t v;
	std::memcpy(&v, p, 4);
	if constexpr (std::endian::native == std::endian::big)
		v = __builtin_bswap32(v);
	return v;
}

static void store_le32(unsigned char *p, uint32_t v)
{
	if constexpr (std::endian::native == std::endian::big)
		v = __builtin_bswap32(v);
	std::memcpy(p, &v, 4);
}

void md5_init_ctx(md5_ctx *ctx)
{
	// MD5's fixed starting state; other values would change every digest.
	ctx->A = 0x67452301;
	ctx->B = 0xefcdab89;
	ctx->C = 0x98badcfe;
	ctx->D = 0x10325476;
	ctx->total[0] = ctx->total[1] = 0;
	ctx->buflen = 0;
}

// The four auxiliary functions, in forms that keep the dependency chains short.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))

// A step changes only a. Callers rotate the arguments (a b c d, then d a b c) instead of moving
// the four values. It expands to several statements, so it cannot be the unbraced body of an if.
#define MD5_STEP(f, a, b, c, d, k, s, t) \
	a += f(b, c, d) + X[k] + (t); \
	a = std::rotl(a, s) + b
// G(b, c, d) = (b & d) | (c & ~d); the two halves never share a bit, so they add.
#define MD5_STEP_G(a, b, c, d, k, s, t) \
	a += ((c) & ~(d)) + X[k] + (t); \
	a += (b) & (d); \
	a = std::rotl(a, s) + b

// Hashes straight from data and ignores bytes waiting in the context's buffer, so a caller that
// passes its own data must have buflen at 0, or the bytes would be hashed out of order.
void md5_process_block(const void *data, std::size_t len, md5_ctx *ctx)
{
	const unsigned char *p = static_cast<const unsigned char *>(data);
	const unsigned char *end = p + len;
	uint32_t A = ctx->A, B = ctx->B, C = ctx->C, D = ctx->D;

	// 64-bit byte count; the high word carries the overflow of the low one.
	uint32_t low = static_cast<uint32_t>(len);
	// An unsigned sum smaller than what was added has wrapped: 0xffffffc0 + 0x80 leaves 0x40,
	// which is below 0x80, so total[1] gains 1.
	ctx->total[0] += low;
	ctx->total[1] += static_cast<uint32_t>(static_cast<uint64_t>(len) >> 32) + (ctx->total[0] < low);

	while (p < end)
	{
		uint32_t X[16];
		for (int i = 0; i < 16; i++)
			X[i] = load_le32(p + 4 * i);
		// The steps work on copies because the state from before the block is added back after
		// them.
		uint32_t a = A, b = B, c = C, d = D;

		MD5_STEP(MD5_F, a, b, c, d, 0, 7, 0xd76aa478);
		MD5_STEP(MD5_F, d, a, b, c, 1, 12, 0xe8c7b756);
		MD5_STEP(MD5_F, c, d, a, b, 2, 17, 0x242070db);
		MD5_STEP(MD5_F, b, c, d, a, 3, 22, 0xc1bdceee);
		MD5_STEP(MD5_F, a, b, c, d, 4, 7, 0xf57c0faf);
		MD5_STEP(MD5_F, d, a, b, c, 5, 12, 0x4787c62a);
		MD5_STEP(MD5_F, c, d, a, b, 6, 17, 0xa8304613);
		MD5_STEP(MD5_F, b, c, d, a, 7, 22, 0xfd469501);
		MD5_STEP(MD5_F, a, b, c, d, 8, 7, 0x698098d8);
		MD5_STEP(MD5_F, d, a, b, c, 9, 12, 0x8b44f7af);
		MD5_STEP(MD5_F, c, d, a, b, 10, 17, 0xffff5bb1);
		MD5_STEP(MD5_F, b, c, d, a, 11, 22, 0x895cd7be);
		MD5_STEP(MD5_F, a, b, c, d, 12, 7, 0x6b901122);
		MD5_STEP(MD5_F, d, a, b, c, 13, 12, 0xfd987193);
		MD5_STEP(MD5_F, c, d, a, b, 14, 17, 0xa679438e);
		MD5_STEP(MD5_F, b, c, d, a, 15, 22, 0x49b40821);

		// Counting steps from 0, step i of this round takes word (5i + 1) mod 16: 1, 6, 11, 0 and
		// so on. The next round takes (3i + 5) mod 16 and the last one 7i mod 16.
		MD5_STEP_G(a, b, c, d, 1, 5, 0xf61e2562);
		MD5_STEP_G(d, a, b, c, 6, 9, 0xc040b340);
		MD5_STEP_G(c, d, a, b, 11, 14, 0x265e5a51);
		MD5_STEP_G(b, c, d, a, 0, 20, 0xe9b6c7aa);
		MD5_STEP_G(a, b, c, d, 5, 5, 0xd62f105d);
		MD5_STEP_G(d, a, b, c, 10, 9, 0x02441453);
		MD5_STEP_G(c, d, a, b, 15, 14, 0xd8a1e681);
		MD5_STEP_G(b, c, d, a, 4, 20, 0xe7d3fbc8);
		MD5_STEP_G(a, b, c, d, 9, 5, 0x21e1cde6);
		MD5_STEP_G(d, a, b, c, 14, 9, 0xc33707d6);
		MD5_STEP_G(c, d, a, b, 3, 14, 0xf4d50d87);
		MD5_STEP_G(b, c, d, a, 8, 20, 0x455a14ed);
		MD5_STEP_G(a, b, c, d, 13, 5, 0xa9e3e905);
		MD5_STEP_G(d, a, b, c, 2, 9, 0xfcefa3f8);
		MD5_STEP_G(c, d, a, b, 7, 14, 0x676f02d9);
		MD5_STEP_G(b, c, d, a, 12, 20, 0x8d2a4c8a);

		MD5_STEP(MD5_H, a, b, c, d, 5, 4, 0xfffa3942);
		MD5_STEP(MD5_H, d, a, b, c, 8, 11, 0x8771f681);
		MD5_STEP(MD5_H, c, d, a, b, 11, 16, 0x6d9d6122);
		MD5_STEP(MD5_H, b, c, d, a, 14, 23, 0xfde5380c);
		MD5_STEP(MD5_H, a, b, c, d, 1, 4, 0xa4beea44);
		MD5_STEP(MD5_H, d, a, b, c, 4, 11, 0x4bdecfa9);
		MD5_STEP(MD5_H, c, d, a, b, 7, 16, 0xf6bb4b60);
		MD5_STEP(MD5_H, b, c, d, a, 10, 23, 0xbebfbc70);
		MD5_STEP(MD5_H, a, b, c, d, 13, 4, 0x289b7ec6);
		MD5_STEP(MD5_H, d, a, b, c, 0, 11, 0xeaa127fa);
		MD5_STEP(MD5_H, c, d, a, b, 3, 16, 0xd4ef3085);
		MD5_STEP(MD5_H, b, c, d, a, 6, 23, 0x04881d05);
		MD5_STEP(MD5_H, a, b, c, d, 9, 4, 0xd9d4d039);
		MD5_STEP(MD5_H, d, a, b, c, 12, 11, 0xe6db99e5);
		MD5_STEP(MD5_H, c, d, a, b, 15, 16, 0x1fa27cf8);
		MD5_STEP(MD5_H, b, c, d, a, 2, 23, 0xc4ac5665);

		MD5_STEP(MD5_I, a, b, c, d, 0, 6, 0xf4292244);
		MD5_STEP(MD5_I, d, a, b, c, 7, 10, 0x432aff97);
		MD5_STEP(MD5_I, c, d, a, b, 14, 15, 0xab9423a7);
		MD5_STEP(MD5_I, b, c, d, a, 5, 21, 0xfc93a039);
		MD5_STEP(MD5_I, a, b, c, d, 12, 6, 0x655b59c3);
		MD5_STEP(MD5_I, d, a, b, c, 3, 10, 0x8f0ccc92);
		MD5_STEP(MD5_I, c, d, a, b, 10, 15, 0xffeff47d);
		MD5_STEP(MD5_I, b, c, d, a, 1, 21, 0x85845dd1);
		MD5_STEP(MD5_I, a, b, c, d, 8, 6, 0x6fa87e4f);
		MD5_STEP(MD5_I, d, a, b, c, 15, 10, 0xfe2ce6e0);
		MD5_STEP(MD5_I, c, d, a, b, 6, 15, 0xa3014314);
		MD5_STEP(MD5_I, b, c, d, a, 13, 21, 0x4e0811a1);
		MD5_STEP(MD5_I, a, b, c, d, 4, 6, 0xf7537e82);
		MD5_STEP(MD5_I, d, a, b, c, 11, 10, 0xbd3af235);
		MD5_STEP(MD5_I, c, d, a, b, 2, 15, 0x2ad7d2bb);
		MD5_STEP(MD5_I, b, c, d, a, 9, 21, 0xeb86d391);

		// Without adding the earlier state, the steps could be run backwards from their result.
		A += a;
		B += b;
		C += c;
		D += d;
		p += 64;
	}
	ctx->A = A;
	ctx->B = B;
	ctx->C = C;
	ctx->D = D;
}

// Tops up a waiting tail first, then hashes whole blocks in place, then keeps the rest. With 10
// bytes waiting and 200 arriving, 54 complete the first block, 128 are hashed directly and 18
// wait.
void md5_process_bytes(const void *data, std::size_t len, md5_ctx *ctx)
{
	const unsigned char *p = static_cast<const unsigned char *>(data);
	if (ctx->buflen != 0)
	{
		std::size_t take = std::min<std::size_t>(64 - ctx->buflen, len);
		std::memcpy(ctx->buffer + ctx->buflen, p, take);
		ctx->buflen += static_cast<uint32_t>(take);
		p += take;
		len -= take;
		if (ctx->buflen < 64)
			return;
		md5_process_block(ctx->buffer, 64, ctx);
		ctx->buflen = 0;
	}
	// Clearing the low six bits rounds down to a multiple of 64: 146 becomes 128.
	std::size_t whole = len & ~static_cast<std::size_t>(63);
	if (whole)
		md5_process_block(p, whole, ctx);
	p += whole;
	len -= whole;
	if (len)
	{
		// The buffer is empty here, either from the start or because its full block was just
		// hashed, so the tail goes to its front.
		std::memcpy(ctx->buffer, p, len);
		ctx->buflen = static_cast<uint32_t>(len);
	}
}

void *md5_finish_ctx(md5_ctx *ctx, void *result)
{
	// Bytes processed in all, before the padding changes the count.
	uint64_t bytes = (static_cast<uint64_t>(ctx->total[1]) << 32 | ctx->total[0]) + ctx->buflen;
	uint32_t used = ctx->buflen;
	// The padding needs one 0x80 byte and eight length bytes. With 55 bytes waiting they just fill
	// 64; with 56 they no longer fit, so a second block is added, which is why the buffer holds
	// 128 bytes.
	uint32_t size = used < 56 ? 64 : 128;
	ctx->buffer[used] = 0x80;
	std::memset(ctx->buffer + used + 1, 0, size - 8 - used - 1);
	// The length is stored in bits, low word first: bytes * 8 is bytes << 3, and its upper 32 bits
	// are bytes >> 29.
	store_le32(ctx->buffer + size - 8, static_cast<uint32_t>(bytes << 3));
	store_le32(ctx->buffer + size - 4, static_cast<uint32_t>(bytes >> 29));
	md5_process_block(ctx->buffer, size, ctx);
	ctx->buflen = 0;

	unsigned char *out = static_cast<unsigned char *>(result);
	store_le32(out, ctx->A);
	store_le32(out + 4, ctx->B);
	store_le32(out + 8, ctx->C);
	store_le32(out + 12, ctx->D);
	return result;
}

void *md5_buffer(const char *data, std::size_t len, void *result)
{
	md5_ctx ctx;
	md5_init_ctx(&ctx);
	md5_process_bytes(data, len, &ctx);
	return md5_finish_ctx(&ctx, result);
}

int md5_stream(std::FILE *stream, void *result)
{
	constexpr std::size_t kBlock = 4096;
	alignas(uint32_t) unsigned char block[kBlock];
	md5_ctx ctx;
	md5_init_ctx(&ctx);
	for (;;)
	{
		// fread may return less than asked before the end, so the block is filled until it is full
		// or a read gives nothing. Only the last block may be short.
		std::size_t filled = 0;
		for (;;)
		{
			std::size_t n = std::fread(block + filled, 1, kBlock - filled, stream);
			filled += n;
			if (filled == kBlock || n == 0)
				break;
		}
		// Tested before the short block is taken for the end of the file, since a read error also
		// stops the filling.
		if (std::ferror(stream))
			return 1;
		if (filled < kBlock)
		{
			md5_process_bytes(block, filled, &ctx);
			break;
		}
		// Bypassing the buffer is valid because nothing waits in it until the final short block. A
		// file of exactly 8192 bytes takes this path twice and then ends with filled at 0.
		md5_process_block(block, kBlock, &ctx);
	}
	md5_finish_ctx(&ctx, result);
	return 0;
}
