// Animated textures and flats: ANIMDEFS lumps, the resolved animation list,
// the level flats' animation words and the per-tic advance.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

#include "console/console.h"
#include "core/m_tokenizer.h"
#include "playsim/p_tick.h"
#include "resources/r_textures.h"
#include "resources/w_wad.h"
#include "sdl/i_system.h"
#include "world/p_setup.h"
#include "world/p_specials.h"

// Text from the lumps becomes entries in definitions, which P_InitPicAnims resolves to texture
// numbers in anims and then discards. P_SetupLevelFlatAnims copies the cycle data of matching
// animations into the level's flats, and P_AnimatePics works out the current pictures from
// leveltime. The order matters: anims must be built before the flats are matched, and the flats
// must still hold their original pictures at that moment. A parse error travels as an exception
// from Fail to P_ParseANIMDEFSLump, which either stops the program or drops the lump's entries.
animdef_t *animdefs = nullptr;
// Counts the definitions without the closing entry, and keeps its value after P_InitPicAnims has
// emptied the list.
std::size_t maxanims = 0;
anim_t *anims = nullptr;
// Points at the closing entry of anims, not at the last animation, so loops run while anim <
// lastanim.
anim_t *lastanim = nullptr;

namespace
{

// The definitions read so far, in order; animdefs points into it.
std::vector<animdef_t> definitions;

// A mistake in a lump: fatal for an archive loaded at start-up, the lump's
// definitions dropped for one added later.
struct AnimdefsError
{
	std::string message;
};

// Longer messages are cut to fit the buffer. The throw unwinds the parser, so callers need no
// error returns and their tokens are released on the way out.
[[noreturn]] __attribute__((format(printf, 1, 2))) void Fail(const char *format, ...)
{
	char message[512];
	va_list args;
	va_start(args, format);
	std::vsnprintf(message, sizeof(message), format, args);
	va_end(args);
	throw AnimdefsError{std::string("Error parsing ANIMDEFS lump: ") + message};
}

bool Is(const M_Token &token, const char *keyword)
{
	return strcasecmp(token.get(), keyword) == 0;
}

void CheckNameLength(const char *name)
{
	if (std::strlen(name) > 8)
		Fail("lump name \"%s\" exceeds 8 characters", name);
}

// Compares up to eight characters without regard to case. The first definition of a start name
// wins.
bool AlreadyDefined(const char *startname)
{
	for (const animdef_t &def : definitions)
		if (strncasecmp(def.startname, startname, 8) == 0)
			return true;
	return false;
}

// A whole base-10 number from 1 to INT32_MAX (leading blanks and a sign allowed).
bool ParseSpeed(const char *text, int32_t *speed)
{
	char *end = nullptr;
	// strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
	// reject a valid number.
	errno = 0;
	const long long value = std::strtoll(text, &end, 10);
	// Rejects text without digits, trailing characters such as "8x", and zero or less.
	// P_AnimatePics divides by the speed, so the lower bound of 1 must hold.
	if (end == text || *end != '\0' || errno == ERANGE || value < 1 || value > INT32_MAX)
		return false;
	*speed = static_cast<int32_t>(value);
	return true;
}

void Report(uint16_t wad, uint16_t lump, const std::string &message)
{
	CONS_Alert(ALERT_ERROR, "%s (%s|%s)\n", message.c_str(), wadfiles[wad]->filename.c_str(),
		wadfiles[wad]->lumps[lump].fullname.c_str());
}

// The animation's definition came from an archive loaded at start-up.
bool FromStartup(const anim_t &anim)
{
	return anim.wad < numwadfiles && wadfiles[anim.wad] && wadfiles[anim.wad]->startup;
}

} // namespace

// Continues in the text that ParseLines last gave the tokenizer, just after the TEXTURE keyword.
// The entry is appended once all of it has parsed, so a failure leaves no half-filled one; its wad
// and lump are filled in by P_ParseANIMDEFSLump.
void P_ParseAnimationDefintion()
{
	M_Token token(M_GetToken(nullptr));
	if (!token)
		Fail("Unexpected end of file where start texture/flat name should be");
	// The keyword is read past and not stored. If RANGE follows directly, OPTIONAL was standing in
	// the name's place, which is refused.
	if (Is(token, "OPTIONAL"))
	{
		token.reset(M_GetToken(nullptr));
		if (!token)
			Fail("Unexpected end of file where start texture/flat name should be");
		if (Is(token, "RANGE"))
			Fail("\"OPTIONAL\" is a keyword; you cannot use it as the startname of an animation");
	}
	CheckNameLength(token.get());
	if (AlreadyDefined(token.get()))
		return;

	animdef_t def{};
	def.kind = 1;
	// An eight-character name is copied without a terminator, so printing start with %s counts on
	// a zeroed byte after it.
	std::strncpy(def.startname, token.get(), 8);
	const char *start = def.startname;

	token.reset(M_GetToken(nullptr));
	// Accepted and ignored; the token after it must then be RANGE.
	if (token && Is(token, "ALLOWDECALS"))
		token.reset(M_GetToken(nullptr));
	if (!token)
		Fail("Unexpected end of file where \"RANGE\" after \"%s\"'s startname should be", start);
	if (Is(token, "PIC"))
		Fail("Animation definitions utilizing \"PIC\" (specific frames instead of a consecutive range) are "
			 "not supported by Yrvo");
	if (!Is(token, "RANGE"))
		Fail("Expected \"RANGE\" after \"%s\"'s startname, got \"%s\"", start, token.get());

	token.reset(M_GetToken(nullptr));
	if (!token)
		Fail("Unexpected end of file where \"%s\"'s end texture/flat name should be", start);
	CheckNameLength(token.get());
	std::strncpy(def.endname, token.get(), 8);

	token.reset(M_GetToken(nullptr));
	if (!token)
		Fail("Unexpected end of file where \"%s\"'s \"TICS\" should be", start);
	if (Is(token, "RAND"))
		Fail("Animation definitions utilizing \"RAND\" (random duration per frame) are not supported by Yrvo");
	if (!Is(token, "TICS"))
		Fail("Expected \"TICS\" in animation definition for \"%s\", got \"%s\"", start, token.get());

	token.reset(M_GetToken(nullptr));
	if (!token)
		Fail("Unexpected end of file where \"%s\"'s animation speed should be", start);
	if (!ParseSpeed(token.get(), &def.speed))
		Fail("Expected a positive integer for \"%s\"'s animation speed, got \"%s\"", start, token.get());

	definitions.push_back(def);
	maxanims = definitions.size();
}

static void ParseLines(const char *text)
{
	const char *linestart = text;
	for (;;)
	{
		M_Token token(M_GetToken(linestart));
		if (!token)
			break;
		if (Is(token, "TEXTURE"))
		{
			token.reset();
			P_ParseAnimationDefintion();
		}
		else if (Is(token, "FLAT"))
			Fail("FLats are no longer supported by Quelvarine");
		else if (Is(token, "OSCILLATE"))
			Fail("Animation definitions utilizing \"OSCILLATE\" (the animation plays in reverse when it reaches "
				 "the end) are not supported by Quelvarine");
		else
			Fail("Expected \"TEXTURE\", got \"%s\"", token.get());
		// Moves one text line on from linestart, whatever the parser consumed. Should the
		// tokenizer skip blank lines to reach a definition, the same one is met again on the next
		// pass and dropped as already defined.
		const char *newline = std::strchr(linestart, '\n');
		linestart = newline ? newline + 1 : linestart + std::strlen(linestart);
	}
}

void P_ParseANIMDEFSLump(uint16_t wad, uint16_t lump)
{
	if (wad >= numwadfiles || !wadfiles[wad] || lump >= wadfiles[wad]->numlumps)
		return;
	const std::size_t size = W_LumpLengthPwad(wad, lump);
	// The string adds a terminator after the lump's bytes, which the text scanning relies on.
	std::string text(size, '\0');
	if (size)
		W_ReadLumpPwad(wad, lump, text.data());

	// Marks where this lump's entries begin. With 5 entries before and 3 added when an error
	// occurs, the list goes back to 5, losing the lump's good lines too.
	const std::size_t before = definitions.size();
	try
	{
		ParseLines(text.c_str());
	}
	catch (const AnimdefsError &failure)
	{
		if (wadfiles[wad]->startup)
			I_Error("%s", failure.message.c_str());
		Report(wad, lump, failure.message);
		definitions.resize(before);
	}
	for (std::size_t i = before; i < definitions.size(); i++)
	{
		definitions[i].wad = wad;
		definitions[i].lump = lump;
	}
	// Counted again because the parser had already raised maxanims for entries that may since have
	// been dropped.
	maxanims = definitions.size();
	// Fetched again because appending can move the vector's storage.
	animdefs = definitions.data();
}

void P_InitPicAnims()
{
	definitions.clear();
	maxanims = 0;
	// Later archives go first, so with the first definition winning they override earlier ones.
	// The index is signed so that the loop can end below zero.
	for (int32_t wad = numwadfiles - 1; wad >= 0; wad--)
	{
		const uint16_t w = static_cast<uint16_t>(wad);
		if (!wadfiles[w])
			continue;
		for (uint16_t lump = W_CheckNumForNamePwad("ANIMDEFS", w, 0); lump != MAX_LUMPS_PER_FILE;
			 lump = W_CheckNumForNamePwad("ANIMDEFS", w, lump + 1))
			P_ParseANIMDEFSLump(w, lump);
	}
	animdef_t closing{};
	closing.kind = 255;
	// Added after counting, so maxanims excludes it.
	definitions.push_back(closing);
	animdefs = definitions.data();

	delete[] anims;
	// One extra slot holds the closing entry, which also makes the list valid when there are no
	// animations.
	anims = new anim_t[maxanims + 1]{};
	anim_t *out = anims;
	for (std::size_t i = 0; i < maxanims; i++)
	{
		const animdef_t &def = definitions[i];
		if (R_CheckTextureNumForName(def.startname) == -1)
			continue;
		out->endtexture = R_TextureNumForName(def.endname);
		out->starttexture = R_TextureNumForName(def.startname);
		// A cycle needs at least two pictures: textures 10 to 13 give numpics 4, while 10 to 10 is
		// refused. out does not advance on refusal, so the slot is reused.
		if (out->endtexture - out->starttexture < 1)
		{
			char message[64];
			std::snprintf(message, sizeof(message), "P_InitPicAnims: bad cycle from %s to %s", def.startname,
				def.endname);
			if (wadfiles[def.wad]->startup)
			{
				delete[] anims;
				anims = lastanim = nullptr;
				I_Error("%s", message);
			}
			Report(def.wad, def.lump, message);
			continue;
		}
		out->kind = def.kind;
		out->numpics = out->endtexture - out->starttexture + 1;
		out->speed = def.speed;
		out->wad = def.wad;
		out->lump = def.lump;
		out++;
	}
	*out = anim_t{};
	out->kind = 255;
	lastanim = out;
	R_ClearTextureNumCache(false);
	definitions.clear();
	definitions.shrink_to_fit();
	animdefs = nullptr;
}

void P_SetupLevelFlatAnims()
{
	if (!anims)
		return;
	for (anim_t *anim = anims; anim < lastanim; anim++)
	{
		// Compares the upper 16 bits of both numbers. 0x10005 and 0x10009 differ by 0xC and pass;
		// 0x1FFFE and 0x20001 give 0x3FFFF and are refused.
		if ((anim->starttexture ^ anim->endtexture) > 0xFFFF)
		{
			char message[96];
			std::snprintf(message, sizeof(message), "AnimatedFlat start %.8s not in same wad as end %.8s\n",
				textures[anim->starttexture]->name, textures[anim->endtexture]->name);
			if (FromStartup(*anim))
				I_Error("%s", message);
			Report(anim->wad, anim->lump, message);
			continue;
		}
		for (std::size_t i = 0; i < numlevelflats; i++)
		{
			levelflat_t *flat = &levelflats[i];
			const int32_t low = flat->texturenum & 0xFFFF;
			if (flat->type != LEVELFLAT_TEXTURE || low < anim->starttexture || low > anim->endtexture)
				continue;
			flat->basetexturenum = anim->starttexture;
			// The flat's place within the cycle: picture 12 of 10 to 13 gives 2. There is no early
			// exit, so if ranges overlap the last matching animation wins.
			flat->animseq = flat->texturenum - anim->starttexture;
			flat->numpics = anim->numpics;
			flat->speed = anim->speed;
			CONS_Debug(DBG_SETUP, "animflat: #%03d name:%.8s animseq:%d numpics:%d speed:%d\n", static_cast<int>(i),
				flat->name, flat->animseq, flat->numpics, flat->speed);
		}
	}
}

void P_AnimatePics()
{
	const uint32_t t = leveltime;
	if (anims)
		for (const anim_t *anim = anims; anim < lastanim; anim++)
		{
			const uint32_t numpics = static_cast<uint32_t>(anim->numpics);
			// Derived from the time rather than counted up, so repeated calls in one tic agree.
			// With start 10, 4 pictures, speed 8 and time 20, step is 2 and texture 13 shows (2 +
			// 3) % 4 = 1, which is 11.
			const uint32_t step = t / static_cast<uint32_t>(anim->speed);
			for (uint32_t i = 0; i < numpics; i++)
				texturetranslation[anim->starttexture + i] = static_cast<int32_t>(
					static_cast<uint32_t>(anim->starttexture) + (step + i) % numpics);
		}
	for (std::size_t i = 0; i < numlevelflats; i++)
	{
		levelflat_t *flat = &levelflats[i];
		// Skips flats without a cycle; the speed test also prevents a division by zero.
		if (flat->type != LEVELFLAT_TEXTURE || flat->speed == 0 || flat->basetexturenum == -1)
			continue;
		const uint32_t step = t / static_cast<uint32_t>(flat->speed);
		// Starts from basetexturenum, which stays fixed, because texturenum is overwritten here.
		flat->texturenum = static_cast<int32_t>(static_cast<uint32_t>(flat->basetexturenum) +
			(step + static_cast<uint32_t>(flat->animseq)) % static_cast<uint32_t>(flat->numpics));
	}
}

// With anims null, the flat setup and the texture part of P_AnimatePics do nothing. Flats already
// set up carry their own copy of the cycle and go on animating.
void P_ResetPicAnims()
{
	definitions.clear();
	maxanims = 0;
	animdefs = nullptr;
	delete[] anims;
	anims = lastanim = nullptr;
}
