// MD5 message digest (RFC 1321): one-shot over a buffer or an open file, and
// the streaming steps underneath.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr std::size_t MD5_DIGEST_SIZE = 16;

struct md5_ctx
{
	uint32_t A, B, C, D; // chaining state
	uint32_t total[2];   // bytes processed, low word first
	uint32_t buflen;     // bytes waiting in buffer
	alignas(uint32_t) unsigned char buffer[128];
};

void md5_init_ctx(md5_ctx *ctx);
// Whole 64-byte blocks only: len is a multiple of 64.
void md5_process_block(const void *data, std::size_t len, md5_ctx *ctx);
// Any length; a tail of fewer than 64 bytes waits in the context's buffer.
void md5_process_bytes(const void *data, std::size_t len, md5_ctx *ctx);
// Pads, writes the 16-byte digest to result and returns result.
void *md5_finish_ctx(md5_ctx *ctx, void *result);

// The digest of len bytes at data, written to result (16 bytes); returns result.
void *md5_buffer(const char *data, std::size_t len, void *result);
// The digest of an open file from its position to its end. Returns 0, or 1
// after a read error (result is then left untouched).
int md5_stream(std::FILE *stream, void *result);
