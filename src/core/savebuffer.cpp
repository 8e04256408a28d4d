/*
 * Moves bytes, integers and strings through a fixed-size buffer with one shared cursor. The typed
 * calls end in P_WriteBytes or P_ReadBytes, which ask Room before they touch memory, so bounds and
 * the failed mark are handled in one place. Integers are split into bytes by shifts, which makes
 * the format independent of the machine's byte order.
 */
#include "core/savebuffer.h"

#include <cstring>

#include "core/m_misc.h"
#include "core/z_zone.h"

savebuffer_t *current_savebuffer = nullptr;

void P_ClearCurrentSaveBuffer()
{
	current_savebuffer = nullptr;
}

namespace
{
// Replaces the whole record, clearing failed, and does not free a block it held before.
void Attach(savebuffer_t *save, uint8_t *storage, std::size_t size, bool owned)
{
	*save = savebuffer_t{storage, storage, storage + size, size, false, owned};
}

// Room for n more bytes; marks the buffer failed when there is none.
bool Room(savebuffer_t *save, std::size_t n)
{
	// Failure is sticky and nothing is written in part: with 3 bytes left, a 4-byte write stores
	// none, and a 1-byte write after it fails too.
	if (!save->failed && save->p && P_SaveBufferRemaining(save) >= n)
		return true;
	save->failed = true;
	if (save->p)
		save->p = save->end;
	return false;
}
} // namespace

bool P_SaveBufferZAlloc(savebuffer_t *save, std::size_t size)
{
	auto *block = static_cast<uint8_t *>(Z_Malloc(size, ZT_STATIC, nullptr));
	if (!block)
	{
		save->buffer = nullptr;
		return false;
	}
	Attach(save, block, size, true);
	return true;
}

bool P_SaveBufferFromExisting(savebuffer_t *save, uint8_t *storage, std::size_t size)
{
	if (!storage || !size)
		return false;
	Attach(save, storage, size, false);
	return true;
}

std::size_t P_SaveBufferFromFile(savebuffer_t *save, const char *filename)
{
	uint8_t *block = nullptr;
	const std::size_t size = FIL_ReadFileTag(filename, &block, ZT_STATIC);
	if (!block)
		return 0;
	Attach(save, block, size, true);
	return size;
}

void P_SaveBufferFree(savebuffer_t *save)
{
	// Zeroing the record also clears owned, so a second call frees nothing.
	if (save->owned)
		Z_Free(save->buffer);
	*save = savebuffer_t{};
}

std::size_t P_SaveBufferRemaining(const savebuffer_t *save)
{
	return save->p && save->p < save->end ? static_cast<std::size_t>(save->end - save->p) : 0;
}

void P_WriteBytes(savebuffer_t *save, const void *bytes, std::size_t n)
{
	if (!Room(save, n))
		return;
	if (n)
		std::memcpy(save->p, bytes, n);
	save->p += n;
}

void P_WriteU8(savebuffer_t *save, uint8_t value)
{
	P_WriteBytes(save, &value, 1);
}

void P_WriteU16(savebuffer_t *save, uint16_t value)
{
	const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
	P_WriteBytes(save, bytes, 2);
}

void P_WriteU32(savebuffer_t *save, uint32_t value)
{
	const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
		static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
	P_WriteBytes(save, bytes, 4);
}

void P_WriteStringN(savebuffer_t *save, const char *text, std::size_t n)
{
	// With n = 4, "abc" takes four bytes including its 0, and "abcd" takes four without one. The
	// reader must therefore be given the same n.
	const std::size_t length = strnlen(text, n);
	P_WriteBytes(save, text, length);
	if (length < n)
		P_WriteU8(save, 0);
}

void P_WriteString(savebuffer_t *save, const char *text)
{
	P_WriteBytes(save, text, std::strlen(text) + 1);
}

void P_ReadBytes(savebuffer_t *save, void *out, std::size_t n)
{
	if (!Room(save, n))
	{
		// The zeros keep the integer readers from returning uninitialised bytes.
		if (n)
			std::memset(out, 0, n);
		return;
	}
	if (n)
		std::memcpy(out, save->p, n);
	save->p += n;
}

uint8_t P_ReadU8(savebuffer_t *save)
{
	uint8_t value;
	P_ReadBytes(save, &value, 1);
	return value;
}

uint16_t P_ReadU16(savebuffer_t *save)
{
	uint8_t b[2];
	P_ReadBytes(save, b, 2);
	return static_cast<uint16_t>(b[0] | b[1] << 8);
}

uint32_t P_ReadU32(savebuffer_t *save)
{
	uint8_t b[4];
	P_ReadBytes(save, b, 4);
	// b[3] is cast first because it would otherwise be shifted as an int, which cannot hold 0x80
	// << 24.
	return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

void P_ReadStringN(savebuffer_t *save, char *out, std::size_t outsize, std::size_t n)
{
	std::size_t kept = 0;
	for (std::size_t i = 0; i < n; i++)
	{
		const uint8_t c = P_ReadU8(save);
		if (!c || save->failed)
			break;
		// Characters that do not fit are still read, so the cursor ends after the whole text: with
		// outsize 4, "hello" keeps "hel" and the next read starts at the following field.
		if (kept + 1 < outsize)
			out[kept++] = static_cast<char>(c);
	}
	if (outsize)
		out[kept] = '\0';
}

void P_ReadString(savebuffer_t *save, char *out, std::size_t outsize)
{
	// The huge limit still ends: at the latest, a read at end fails and stops the loop.
	P_ReadStringN(save, out, outsize, static_cast<std::size_t>(-1));
}
