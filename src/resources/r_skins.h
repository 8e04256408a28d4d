// Character skins: the skin table, the S_SKIN and P_SKIN lumps that fill it,
// each skin's animation sets, and choosing skins for players
// (playsim/r_skins_apply.h applies them).
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "info/info.h"
#include "resources/r_skinrecord.h"
#include "resources/r_spriteinfo.h"
#include "resources/r_sprites.h"

struct CV_PossibleValue_t;
struct player_t;

constexpr int32_t MAXSKINS = 255;
constexpr int32_t SKINNAMESIZE = 16;
// The number of the super form of an animation set.
constexpr int32_t FF_SPR2SUPER = 0x80;

enum skinflags_t : uint32_t
{
	SF_MACHINE = 1,
	SF_IRONMAN = 2,
	SF_BADNIK = 4,
};

// Sounds a skin may replace: the index into soundsid.
// clang-format off
enum skinsound_t : int32_t
{
	SKSSPIN, SKSPUTPUT, SKSPUDPUD,
	SKSPLPAN1, SKSPLPAN2, SKSPLPAN3, SKSPLPAN4,
	SKSPLDET1, SKSPLDET2, SKSPLDET3, SKSPLDET4,
	SKSPLVCT1, SKSPLVCT2, SKSPLVCT3, SKSPLVCT4,
	SKSTHOK, SKSSPNDSH, SKSZOOM, SKSSKID, SKSGASP, SKSJUMP,
	SKSKWIN, SKSKLOSE, SKSKPAN1, SKSKPAN2, SKSKATK1, SKSKATK2, SKSKBST1, SKSKBST2,
	SKSKSLOW, SKSKHITM, SKSKPOWR, SKSKTALK,
	NUMSKINSOUNDS
};
// clang-format on

struct skin_t
{
	char name[SKINNAMESIZE + 1]; // lower case, unique
	uint32_t namehash;           // quickncasehash of name, compared before the text
	uint16_t wadnum;
	uint32_t flags; // skinflags_t
	char realname[SKINNAMESIZE + 1];
	uint8_t kartspeed, kartweight; // 1-9
	int32_t followitem;            // object type
	uint8_t starttranscolor;
	uint16_t prefcolor;
	uint16_t supercolor;
	uint16_t prefoppositecolor; // 0: none
	fixed16_t highresscale;
	skinrecord_t records;
	char rivals[3][SKINNAMESIZE + 1]; // empty where fewer are given
	int32_t soundsid[NUMSKINSOUNDS];
	// Per animation set, then the same with FF_SPR2SUPER added.
	spritedefinition_t sprites[NUMPLAYERSPRITES * 2];
	// Per animation set: a zone block of NUMPLAYERSPRITES * 2 records.
	spriteinfo_t *sprinfo;
};

extern skin_t skins[MAXSKINS];
extern int32_t numskins;
// The skins the base archives define.
extern int32_t g_discord_skins;
// The forced-skin setting's values: "Off", then every skin by name.
extern CV_PossibleValue_t Forceskin_cons_t[MAXSKINS + 2];

// Reloads every character's face pictures once the skins are read (the
// HUD's, installed at start-up); none by default.
extern void (*R_ReloadFacesHook)();
// Resolves the character names of the condition sets once the skins are read (the progression's, installed at
// start-up); none by default.
extern void (*R_ConditionSetsHook)();
// Loads the skins of every archive (quietly) with their sprite information,
// then runs R_ReloadFacesHook and R_ConditionSetsHook.
void R_InitSkins();
// Creates a skin from every S_SKIN lump of the archive.
void R_AddSkins(uint16_t wadnum, bool quiet);
// Applies every P_SKIN lump of the archive.
void R_PatchSkins(uint16_t wadnum, bool quiet);
// Applies one key that both lump kinds accept; false when it is not one.
bool R_ProcessPatchableFields(skin_t *skin, const char *key, const char *value);
// Builds the skin's animation sets from the sprite lumps after lump (an
// S_SKIN or P_SKIN lump). On return lump is the first sprite lump and
// lastlump the end of their range.
void R_LoadSkinSprites(uint16_t wadnum, uint16_t *lump, uint16_t *lastlump, skin_t *skin);
// Forgets every skin (their sounds stay claimed); for tests and shut-down.
void R_ClearSkins();

// ---------------------------------------------------------------- choosing skins

// During playback with demoskins, the index in the replay's skin list; else
// the loaded skin of that name (any case); -1 when none.
int32_t R_SkinAvailableEx(const char *name, bool demoskins);
int32_t R_SkinAvailable(const char *name);
// The name of a loaded skin; "" for another number.
const char *R_SkinName(int32_t skinnum);
// Whether the number is an entry of the playing replay's skin list.
bool R_InReplaySkinList(int32_t skinnum);
// Whether the player may use the skin; -1 (no skin) always may.
bool R_SkinUsable(int32_t playernum, int32_t skinnum, bool demoskins);
// R_SkinUsable for every skin number at once (false past the loaded skins), the unlockables read once.
void R_GetUsableSkins(int32_t playernum, bool demoskins, bool usable[MAXSKINS]);
// Whether the skin may be drawn as itself in time attack and attract replays.
bool R_CanShowSkinInDemo(int32_t skinnum);
// A static 256-bit set of the lockable skins available (bit n%8 of byte n/8),
// refilled on every call.
uint8_t *R_GetSkinAvailabilities(bool demolock, int32_t botforcecharacter);
// A skin this machine may use, drawn with the local random numbers.
int32_t R_GetLocalRandomSkin();
// The skin whose statistics lie nearest (ties: the lower number).
int32_t GetSkinNumClosestToStats(uint8_t kartspeed, uint8_t kartweight, uint32_t flags, bool unlocked);
// The default bot's skin.
uint8_t R_BotDefaultSkin();
// 0-8 by speed and weight, 9 for SF_IRONMAN.
uint8_t R_GetEngineClass(int32_t kartspeed, int32_t kartweight, uint32_t flags);

// The animation set the skin really draws for spr2.
uint8_t P_GetSkinSprite2(const skin_t *skin, uint8_t spr2, const player_t *player);
