// TEXTURES lumps: composite textures written as text. Each lump is read
// twice, once to count its definitions and once to create them.
#include <cerrno>
#include <cstdarg>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

#include "console/console.h"
#include "core/m_tokenizer.h"
#include "core/z_zone.h"
#include "resources/r_textures.h"
#include "resources/w_hooks.h"
#include "resources/w_wad.h"
#include "sdl/i_system.h"

namespace
{

// Turns a TEXTURES lump into composite textures in three stages: the text becomes TextureDef
// records, each patch name becomes a lump number, and a texture block is made for each record. The
// tokenizer keeps the position in the text, so the readers here call one another in the order of
// the grammar and share that position. A mistake at any depth is thrown as ParseError and caught
// in Parse. Creation starts only after the whole lump has parsed and its patches were found, so a
// refused lump adds nothing to the texture tables.
M_Token Next()
{
	return M_Token(M_GetToken(nullptr));
}

// A mistake in the text; the whole lump is refused with this message.
struct ParseError
{
	std::string message;
};

// Does not return: the throw leaves all nested readers at once. A message longer than the buffer
// is cut by vsnprintf.
[[noreturn]] __attribute__((format(printf, 1, 2))) void Fail(const char *format, ...)
{
	char message[512];
	va_list args;
	va_start(args, format);
	std::vsnprintf(message, sizeof(message), format, args);
	va_end(args);
	throw ParseError{std::string("Error parsing TEXTURES lump: ") + message};
}

// A whole-token decimal integer within [low, high].
bool ReadInteger(const char *token, long low, long high, long *value)
{
	// strtol turns an empty text into 0 with *end at the terminator, which the check below would
	// accept.
	if (!*token)
		return false;
	char *end = nullptr;
	errno = 0;
	const long number = std::strtol(token, &end, 10);
	// errno catches numbers too large for a long, and *end catches trailing characters, as in
	// "12a". *value is written only on success.
	if (errno || *end || number < low || number > high)
		return false;
	*value = number;
	return true;
}

struct PatchDef
{
	std::string name;
	int16_t x = 0, y = 0;
	uint8_t flip = 0;
	uint8_t alpha = 255;
	int32_t style = 0;
};

struct TextureDef
{
	std::string name;
	int16_t width = 0, height = 0;
	std::vector<PatchDef> patches;
};

// Scales 0 to 1 up to 0 to 255, dropping the fraction: "0.5" gives 127.5 and so 127. Text that is
// no number reads as 0. The range test is written negated so that NaN, which fails every
// comparison, also returns 0.
uint8_t AlphaOf(const char *token)
{
	const float value = static_cast<float>(std::strtod(token, nullptr)) * 255.0f;
	// Out-of-range values would not fit any integer; they keep no meaning.
	if (!(std::fabs(value) < 2147483648.0f))
		return 0;
	return static_cast<uint8_t>(static_cast<int32_t>(value) & 0xFF);
}

// The style is the word's position in names plus one, so "ADD" gives 2 and the order of the list
// matters. An unknown word keeps the style the patch already had, 0 by default.
int32_t StyleOf(const char *token, int32_t current)
{
	static const char *const names[] = {"TRANSLUCENT", "ADD", "SUBTRACT", "REVERSESUBTRACT", "MODULATE"};
	for (int32_t i = 0; i < 5; i++)
		if (strcasecmp(token, names[i]) == 0)
			return i + 1;
	return current;
}

// Entered with "{" already taken; reads up to and including "}". ALPHA and STYLE use up the token
// after them, the flips stand alone. Other words are skipped without a message, and a value
// following one is then examined as a word itself.
void ReadPatchParameters(PatchDef &patch)
{
	const char *name = patch.name.c_str();
	M_Token token = Next();
	if (!token)
		Fail("Unexpected end of file where patch \"%s\"'s parameters should be", name);
	while (std::strcmp(token.get(), "}") != 0)
	{
		if (strcasecmp(token.get(), "ALPHA") == 0 || strcasecmp(token.get(), "STYLE") == 0)
		{
			const bool alpha = strcasecmp(token.get(), "ALPHA") == 0;
			M_Token value = Next();
			if (!value)
				Fail("Unexpected end of file where patch \"%s\"'s parameter value should be", name);
			if (alpha)
				patch.alpha = AlphaOf(value.get());
			else
				patch.style = StyleOf(value.get(), patch.style);
		}
		else if (strcasecmp(token.get(), "FLIPX") == 0)
			patch.flip |= TEXTUREPATCH_FLIPX;
		else if (strcasecmp(token.get(), "FLIPY") == 0)
			patch.flip |= TEXTUREPATCH_FLIPY;
		token = Next();
		if (!token)
			Fail("Unexpected end of file where patch \"%s\"'s parameters or right curly brace should be", name);
	}
}

// The limits are those of int16_t, so ReadPatch can narrow the result without losing anything.
long ReadCoordinate(const char *name, const char *axis)
{
	M_Token token = Next();
	if (!token)
		Fail("Unexpected end of file where patch \"%s\"'s %s coordinate should be", name, axis);
	long value;
	if (!ReadInteger(token.get(), INT16_MIN, INT16_MAX, &value))
		Fail("Expected an integer for patch \"%s\"'s %s coordinate, got \"%s\"", name, axis, token.get());
	return value;
}

PatchDef ReadPatch()
{
	PatchDef patch;
	M_Token token = Next();
	if (!token)
		Fail("Unexpected end of file where patch name should be");
	if (std::strlen(token.get()) > 8)
		Fail("Patch name \"%s\" exceeds 8 characters", token.get());
	// Copied because token is replaced by the next read, while the name is still needed for
	// messages.
	patch.name = token.get();
	const char *name = patch.name.c_str();

	token = Next();
	if (!token)
		Fail("Unexpected end of file where comma after \"%s\"'s patch name should be", name);
	if (std::strcmp(token.get(), ",") != 0)
		Fail("Expected \",\" after %s's patch name, got \"%s\"", name, token.get());
	patch.x = static_cast<int16_t>(ReadCoordinate(name, "x"));
	token = Next();
	if (!token)
		Fail("Unexpected end of file where comma after patch \"%s\"'s x coordinate should be", name);
	if (std::strcmp(token.get(), ",") != 0)
		Fail("Expected \",\" after patch \"%s\"'s x coordinate, got \"%s\"", name, token.get());
	patch.y = static_cast<int16_t>(ReadCoordinate(name, "y"));

	// The parameter block is optional, so one token is read ahead. If it is not "{", it goes back
	// for ReadTexture, which expects "PATCH" or "}" next. The end of the text is no error here;
	// ReadTexture reports it on its own next read.
	token = Next();
	if (!token)
		return patch;
	if (std::strcmp(token.get(), "{") == 0)
		ReadPatchParameters(patch);
	else
		M_UnGetToken();
	return patch;
}

int16_t ReadSize(const char *name, const char *what)
{
	M_Token token = Next();
	if (!token)
		Fail("Unexpected end of file where texture \"%s\"'s %s should be", name, what);
	long value;
	if (!ReadInteger(token.get(), 1, INT16_MAX, &value))
		Fail("Expected a positive integer for texture \"%s\"'s %s, got \"%s\"", name, what, token.get());
	return static_cast<int16_t>(value);
}

void ReadComma(const char *name, const char *after)
{
	M_Token token = Next();
	if (!token)
		Fail("Unexpected end of file where comma after texture \"%s\"'s %s should be", name, after);
	if (std::strcmp(token.get(), ",") != 0)
		Fail("Expected \",\" after texture \"%s\"'s %s, got \"%s\"", name, after, token.get());
}

// Reads one definition after its keyword.
TextureDef ReadTexture(bool define)
{
	// The name is stored in upper case, changing ASCII letters only. The pointer called name is
	// taken once the string is complete, since appending could move its characters.
	TextureDef texture;
	M_Token token = Next();
	if (!token)
		Fail("Unexpected end of file where texture name should be");
	if (std::strlen(token.get()) > 8)
		Fail("Texture name \"%s\" exceeds 8 characters", token.get());
	for (const char *c = token.get(); *c; c++)
		texture.name += static_cast<char>(*c >= 'a' && *c <= 'z' ? *c - 'a' + 'A' : *c);
	const char *name = texture.name.c_str();

	ReadComma(name, "name");
	texture.width = ReadSize(name, "width");
	ReadComma(name, "width");
	texture.height = ReadSize(name, "height");

	token = Next();
	if (!token)
		Fail("Unexpected end of file where open curly brace for texture \"%s\" should be", name);
	if (std::strcmp(token.get(), "{") != 0)
		Fail("Expected \"{\" for texture \"%s\", got \"%s\"", name, token.get());
	token = Next();
	if (!token)
		Fail("Unexpected end of file where patch definition for texture \"%s\" should be", name);
	while (std::strcmp(token.get(), "}") != 0)
	{
		if (strcasecmp(token.get(), "PATCH") != 0)
			Fail("Expected \"PATCH\" in texture \"%s\", got \"%s\"", name, token.get());
		texture.patches.push_back(ReadPatch());
		token = Next();
		if (!token)
			Fail("Unexpected end of file where patch declaration or right curly brace for texture \"%s\" should be",
				name);
	}
	// Only the creating pass insists on a patch. The counting pass accepts an empty definition and
	// counts it.
	if (define && texture.patches.empty())
		Fail("Texture \"%s\" must have at least one patch", name);
	return texture;
}

// Handing over text starts the tokenizer at its beginning; later reads through Next carry on from
// there. The loop ends when no token is left between definitions, so a lump without tokens gives
// an empty list.
std::vector<TextureDef> ReadLump(const char *text, bool define)
{
	std::vector<TextureDef> definitions;
	for (M_Token token(M_GetToken(text)); token; token = Next())
	{
		if (strcasecmp(token.get(), "WALLTEXTURE") != 0 && strcasecmp(token.get(), "TEXTURE") != 0)
			Fail("Expected \"WALLTEXTURE\" or \"TEXTURE\", got \"%s\"", token.get());
		definitions.push_back(ReadTexture(define));
	}
	return definitions;
}

// The lump as a NUL-terminated text, or empty when it cannot be read.
std::string LumpText(uint16_t wad, uint16_t lump)
{
	// Checked from left to right: the file number must be in range before its slot is read, and
	// the slot filled before its lump count is.
	if (wad >= numwadfiles || !wadfiles[wad] || lump >= wadfiles[wad]->numlumps)
		return {};
	const std::size_t size = W_LumpLengthPwad(wad, lump);
	std::string text(size, '\0');
	if (size)
		W_ReadLumpPwad(wad, lump, text.data());
	return text;
}

// Parses the lump; a mistake is fatal for an archive loaded at start-up, and
// refuses the lump (message in *error) for one added later.
bool Parse(uint16_t wad, uint16_t lump, bool define, std::vector<TextureDef> *definitions, std::string *error)
{
	// Lives until the parse is over, as ReadLump works on a plain pointer into it. *definitions is
	// assigned only after ReadLump returns, so a thrown error leaves it as it was.
	const std::string text = LumpText(wad, lump);
	try
	{
		*definitions = ReadLump(text.c_str(), define);
		return true;
	}
	catch (const ParseError &failure)
	{
		if (wadfiles[wad]->startup)
			I_Error("%s", failure.message.c_str());
		*error = failure.message;
		return false;
	}
}

void Refuse(uint16_t wad, uint16_t lump, const std::string &message)
{
	CONS_Alert(ALERT_ERROR, "%s (%s|%s)\n", message.c_str(), wadfiles[wad]->filename.c_str(),
		wadfiles[wad]->lumps[lump].fullname.c_str());
}

// Finds every patch's lump; a missing one is fatal at start-up.
bool FindPatchLumps(uint16_t wad, uint16_t lump, const std::vector<TextureDef> &definitions,
	std::vector<lumpnum_t> *lumps)
{
	// The numbers form one flat list in the order of textures and their patches, which
	// R_ParseTEXTURESLump cuts up again by patch count. After a failure the list is incomplete and
	// must not be used.
	for (const TextureDef &texture : definitions)
		for (const PatchDef &patch : texture.patches)
		{
			if (wadfiles[wad]->startup)
			{
				lumps->push_back(W_GetNumForName(patch.name.c_str()));
				continue;
			}
			const lumpnum_t found = W_CheckNumForName(patch.name.c_str());
			if (found == LUMPERROR)
			{
				Refuse(wad, lump, "W_GetNumForName: " + patch.name + " not found!");
				return false;
			}
			lumps->push_back(found);
		}
	return true;
}

texture_t *Create(const TextureDef &definition, const lumpnum_t *lumps)
{
	// The texture and its patches share one block, the patch array starting right behind the
	// texture_t. Freeing the texture therefore frees the patches too, and they must not be freed
	// alone.
	const std::size_t size = sizeof(texture_t) + sizeof(texturepatch_t) * definition.patches.size();
	auto *texture = static_cast<texture_t *>(Z_Calloc(size, ZT_STATIC, nullptr));
	std::memcpy(texture->name, definition.name.data(), definition.name.size());
	texture->hash = quickncasehash(texture->name, 8);
	texture->kind = TEXTUREKIND_COMPOSITE;
	texture->width = definition.width;
	texture->height = definition.height;
	// Takes the name from the definition, whose string ends in a NUL even when all eight
	// characters are used.
	texture->terrain = resource_hooks.terrain_for_texture(definition.name.c_str());
	texture->patchcount = static_cast<int16_t>(definition.patches.size());
	texture->patches = reinterpret_cast<texturepatch_t *>(texture + 1);
	for (std::size_t i = 0; i < definition.patches.size(); i++)
	{
		const PatchDef &patch = definition.patches[i];
		// A lump number holds the file in its upper 16 bits and the lump within it in the lower
		// 16; the patch stores them apart.
		texture->patches[i] = {patch.x, patch.y, WADFILENUM(lumps[i]), LUMPNUM(lumps[i]), patch.flip, patch.alpha,
			patch.style};
	}
	return texture;
}

} // namespace

// Counts by parsing everything and discarding the result. A refused lump counts as 0 without a
// message here, since the creating pass reports the mistake.
int32_t R_CountTexturesInTEXTURESLump(uint16_t wadnum, uint16_t lumpnum)
{
	std::vector<TextureDef> definitions;
	std::string error;
	if (!Parse(wadnum, lumpnum, false, &definitions, &error))
		return 0;
	return static_cast<int32_t>(definitions.size());
}

// Fills the tables from *texindex on and advances it past each texture made. The tables need room
// for them beforehand, as no bound is checked here. On false, *texindex and the tables are
// unchanged.
bool R_ParseTEXTURESLump(uint16_t wadnum, uint16_t lumpnum, int32_t *texindex)
{
	std::vector<TextureDef> definitions;
	std::string error;
	if (!Parse(wadnum, lumpnum, true, &definitions, &error))
	{
		Refuse(wadnum, lumpnum, error);
		return false;
	}
	std::vector<lumpnum_t> lumps;
	if (!FindPatchLumps(wadnum, lumpnum, definitions, &lumps))
		return false;
	std::size_t next = 0;
	for (const TextureDef &definition : definitions)
	{
		// next is where this texture's patches begin in the flat list: after textures of 2 and 3
		// patches, the third starts at 5.
		texture_t *texture = Create(definition, lumps.data() + next);
		next += definition.patches.size();
		textures[*texindex] = texture;
		texturewidth[*texindex] = texture->width;
		// The height is kept as 16.16 fixed point: 128 becomes 8388608. The largest height, 32767,
		// still fits, and the shift is done unsigned.
		textureheight[*texindex] = static_cast<int32_t>(static_cast<uint32_t>(texture->height) << 16);
		(*texindex)++;
	}
	return true;
}
