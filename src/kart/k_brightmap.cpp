/*
 * Parses BRIGHT lumps into pairs of texture and brightmap names, then writes the pairs into the
 * texture table. All lumps of one wad fill one shared list, in lump order, and the list is applied
 * once after the last of them. A later pair for the same texture replaces the earlier one. A parse
 * error drops the rest of its lump, but the pairs read before it still count. Names are resolved
 * to texture numbers only when the list is applied, so the textures have to be registered by then.
 */
#include "kart/k_brightmap.h"

#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "console/console.h"
#include "core/m_tokenizer.h"
#include "resources/r_textures.h"
#include "resources/w_wad.h"

namespace
{

struct BrightmapDef
{
	char texture[9] = {};
	uint32_t texturehash = 0;
	char brightmap[9] = {};
	uint32_t brightmaphash = 0;
};

using BrightmapDefs = std::vector<BrightmapDef>;

BrightmapDef &EntryFor(BrightmapDefs &defs, const char *name)
{
	// The zeroed ninth byte keeps an eight-character name terminated.
	char key[9] = {};
	std::strncpy(key, name, 8);
	const uint32_t hash = quickncasehash(key, 8);
	for (BrightmapDef &entry : defs)
		if (entry.texturehash == hash && std::strncmp(entry.texture, key, 8) == 0)
			return entry;
	BrightmapDef &entry = defs.emplace_back();
	std::memcpy(entry.texture, key, sizeof(key));
	entry.texturehash = hash;
	return entry;
}

void ReadLump(BrightmapDefs &defs, const char *text)
{
	// The first call hands over the text; the null calls go on reading from it.
	for (M_Token keyword(M_GetToken(text)); keyword; keyword.reset(M_GetToken(nullptr)))
	{
		if (strcasecmp(keyword.get(), "texture") != 0)
		{
			CONS_Alert(ALERT_ERROR, "Unknown keyword '%s' found in BRIGHT lump.\n", keyword.get());
			return;
		}
		const M_Token texture(M_GetToken(nullptr));
		if (!texture)
		{
			CONS_Alert(ALERT_ERROR, "No texture for brightmap definition.\n");
			return;
		}
		BrightmapDef &entry = EntryFor(defs, texture.get());
		const M_Token brightmap(M_GetToken(nullptr));
		if (!brightmap)
		{
			CONS_Alert(ALERT_ERROR, "No brightmap for brightmap definition.\n");
			return;
		}
		std::memset(entry.brightmap, 0, sizeof(entry.brightmap));
		std::strncpy(entry.brightmap, brightmap.get(), 8);
		entry.brightmaphash = quickncasehash(entry.brightmap, 8);
	}
}

void ApplyDefinitions(const BrightmapDefs &defs)
{
	for (const BrightmapDef &entry : defs)
	{
		const int32_t texture = R_CheckTextureNumForName(entry.texture);
		if (texture == -1)
			continue;
		const int32_t brightmap = R_CheckTextureNumForName(entry.brightmap);
		// An unknown brightmap name gives 0, whereas an unknown texture was skipped above.
		R_UpdateTextureBrightmap(texture, brightmap == -1 ? 0 : brightmap);
	}
}

} // namespace

void K_InitBrightmapsPwad(uint16_t wadnum)
{
	constexpr uint16_t kNotFound = INT16_MAX;
	BrightmapDefs defs;
	for (uint16_t lump = W_CheckNumForNamePwad("BRIGHT", wadnum, 0); lump != kNotFound;
		 lump = W_CheckNumForNamePwad("BRIGHT", wadnum, static_cast<uint16_t>(lump + 1)))
	{
		const std::size_t length = W_LumpLengthPwad(wadnum, lump);
		CONS_Printf("Loading BRIGHT from %s|%s\n", wadfiles[wadnum]->filename.c_str(),
			wadfiles[wadnum]->lumps[lump].fullname.c_str());
		// The string's own terminator ends the text for the tokenizer, since a lump brings none.
		std::string text(length, '\0');
		if (length)
			W_ReadLumpPwad(wadnum, lump, text.data());
		ReadLump(defs, text.c_str());
	}
	if (!defs.empty())
		ApplyDefinitions(defs);
	R_ClearTextureNumCache(false);
}

void K_InitBrightmaps()
{
	for (uint16_t wad = 0; wad < numwadfiles; wad++)
		K_InitBrightmapsPwad(wad);
}
