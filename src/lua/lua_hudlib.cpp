// The scripts' HUD: switches for the built-in elements, the userdata of
// colormaps, pictures and cameras, and the drawing table every HUD hook gets.
#include "lua/lua_hudlib.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "blua/lauxlib.h"
#include "console/console.h"
#include "game/d_main.h"
#include "game/g_demo.h"
#include "hud/st_stuff.h"
#include "info/info.h"
#include "kart/k_color.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "math/m_random.h"
#include "playsim/d_player.h"
#include "playsim/p_user.h"
#include "render/r_draw.h"
#include "render/r_fps.h"
#include "render/r_things.h"
#include "resources/r_patch.h"
#include "resources/r_patchrotation.h"
#include "resources/r_skins.h"
#include "resources/r_spriteinfo.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "sdl/i_video.h"
#include "state/g_state.h"
#include "world/p_setup.h"

// Gives scripts a table of drawing functions, usable while hud_running is set, and handles for
// colormaps, pictures and cameras. A drawing call reads its arguments, then asks ActiveList for
// the running hook's list: a valid list records the call, otherwise the screen is drawn to at
// once. LUA_HudLib has to run before LUA_SetHudHook, which pushes that table and stores the list
// in the registry. For each kind of hook, LUA_HUD_NewTic empties the list, LUA_HUD_RunHooks lets
// the hooks fill it on a new tic, and LUA_HUD_Replay draws it, so frames between tics repeat the
// recorded calls.
uint8_t camnum = 1;

namespace
{
constexpr int32_t kBaseWidth = 320, kBaseHeight = 200;
// One bit per built-in element, numbered as in hud_disable_options; all start switched on.
// Disabling option 3 clears the bit worth 8.
uint32_t hud_enabled = ~0u;
// Registry reference to the drawing table. It belongs to one state and means nothing after that
// state is closed.
int32_t lib_draw_ref = LUA_NOREF;

constexpr const char *kColormapMeta = "COLORMAP";
constexpr const char *kPatchMeta = "PATCH_T*";
constexpr const char *kCameraMeta = "CAMERA_T*";
constexpr const char *kGonePatch = "accessed patch_t doesn't exist anymore, please check 'valid' before using patch_t.";

// The switch names with the null end luaL_checkoption wants.
const char *const *HudOptions()
{
	// Static storage starts as nulls, so the extra slot is the terminator, and a null first name
	// means the copy has not been made yet.
	static const char *names[NUMHUDITEMS + 1] = {};
	if (!names[0])
		std::copy(hud_disable_options, hud_disable_options + NUMHUDITEMS, names);
	return names;
}

int lib_hudenable(lua_State *L)
{
	hud_enabled |= 1u << luaL_checkoption(L, 1, nullptr, HudOptions());
	return 0;
}

int lib_huddisable(lua_State *L)
{
	hud_enabled &= ~(1u << luaL_checkoption(L, 1, nullptr, HudOptions()));
	return 0;
}

int lib_hudenabled(lua_State *L)
{
	lua_pushboolean(L, (hud_enabled >> luaL_checkoption(L, 1, nullptr, HudOptions())) & 1);
	return 1;
}

// Colormaps -------------------------------------------------------------------

// A record handle: a cached translation lives with the level's memory, and
// its handle reads as gone once that memory is freed.
void PushColormap(lua_State *L, const uint8_t *map)
{
	// The const is dropped only to fit the handle; the colormap metatable gets no write accessor.
	LUA_PushUserdata(L, const_cast<uint8_t *>(map), kColormapMeta);
}

const uint8_t *CheckColormap(lua_State *L, int narg)
{
	// The userdata holds a pointer to the map, not the map itself, hence the double pointer. A
	// null inside it marks memory that is gone.
	const uint8_t *map = *static_cast<const uint8_t **>(luaL_checkudata(L, narg, kColormapMeta));
	if (!map)
		luaL_error(L, "accessed colormap doesn't exist anymore");
	return map;
}

// A missing or nil argument means drawing without a colormap; anything else must be a live handle.
const uint8_t *OptColormap(lua_State *L, int narg)
{
	return lua_isnoneornil(L, narg) ? nullptr : CheckColormap(L, narg);
}

int colormap_get(lua_State *L)
{
	const uint8_t *map = CheckColormap(L, 1);
	const int32_t i = static_cast<int32_t>(luaL_checknumber(L, 2));
	if (i < 0 || i > 255)
		return luaL_error(L, "colormap index %d out of range (0 - %d)", i, 255);
	lua_pushnumber(L, map[i]);
	return 1;
}

// Pictures --------------------------------------------------------------------

void PushPatch(lua_State *L, patch_t *patch)
{
	LUA_PushUserdata(L, patch, kPatchMeta);
}

patch_t *CheckPatch(lua_State *L, int narg)
{
	patch_t *patch = *static_cast<patch_t **>(luaL_checkudata(L, narg, kPatchMeta));
	if (!patch)
		luaL_error(L, kGonePatch);
	return patch;
}

int patch_get(lua_State *L)
{
	static const char *const fields[] = {"valid", "width", "height", "leftoffset", "topoffset", nullptr};
	// Read without CheckPatch, so that a script can ask "valid" of a picture that is gone. The
	// other fields raise the error.
	patch_t *patch = *static_cast<patch_t **>(luaL_checkudata(L, 1, kPatchMeta));
	const int field = luaL_checkoption(L, 2, nullptr, fields);
	if (field == 0)
	{
		lua_pushboolean(L, patch != nullptr);
		return 1;
	}
	if (!patch)
		return luaL_error(L, kGonePatch);
	// Same order as fields; slot 0 only stands in for "valid", which was answered above.
	const int16_t values[] = {0, patch->width, patch->height, patch->leftoffset, patch->topoffset};
	lua_pushnumber(L, values[field]);
	return 1;
}

int patch_set(lua_State *L)
{
	return luaL_error(L, "'patch_t' struct cannot be edited by Lua.");
}

// Cameras ---------------------------------------------------------------------

int camera_get(lua_State *L)
{
	static const char *const fields[] = {"chase", "aiming", "x", "y", "z", "angle", "subsector", "floorz", "ceilingz",
		"radius", "height", "momx", "momy", "momz", "pan", "pitch", "pnum", nullptr};
	const camera_t *cam = *static_cast<camera_t **>(luaL_checkudata(L, 1, kCameraMeta));
	const int field = luaL_checkoption(L, 2, nullptr, fields);
	// A null camera gives no results, which a script sees as nil, where a lost picture or colormap
	// raises an error.
	if (!cam)
		return 0;
	// The case numbers are positions in fields. These three need their own push; the rest are
	// plain numbers from the array below.
	switch (field)
	{
	case 0: lua_pushboolean(L, cam->chase); return 1;
	case 6: LUA_PushUserdata(L, cam->subsector, "SUBSECTOR_T*"); return 1;
	// Comes from camnum, as LUA_SetHudHook last stored it, and not from the camera being read.
	case 16: lua_pushnumber(L, camnum); return 1;
	default: break;
	}
	// Must keep the order of fields. Slots 0 and 6 are fillers for "chase" and "subsector", and
	// "pnum" needs no slot because its case has already returned.
	const int32_t values[] = {0, static_cast<int32_t>(cam->aiming), cam->x, cam->y, cam->z,
		static_cast<int32_t>(cam->angle), 0, cam->floorz, cam->ceilingz, cam->radius, cam->height, cam->momx, cam->momy,
		cam->momz, cam->pan, static_cast<int32_t>(cam->pitch)};
	lua_pushnumber(L, values[field]);
	return 1;
}

// The drawing table's shared rules --------------------------------------------

void CheckHud(lua_State *L)
{
	// luaL_error does not return, so callers need no test of their own after this.
	if (!hud_running)
		luaL_error(L, "HUD rendering code should not be called outside of rendering hooks!");
}

// The list the running hook records into, or null to draw at once.
huddrawlist_h ActiveList(lua_State *L, std::size_t text = 0)
{
	// LUA_SetHudHook stores the list here before the hook runs. The text argument is the length a
	// string call wants to record, so a list can be full for a long string. A full list stops the
	// script with an error instead of dropping the call.
	lua_getfield(L, LUA_REGISTRYINDEX, "HUD_DRAW_LIST");
	auto list = static_cast<huddrawlist_h>(lua_touserdata(L, -1));
	lua_pop(L, 1);
	if (!LUA_HUD_IsDrawListValid(list))
		return nullptr;
	if (LUA_HUD_DrawListFull(list, text))
		luaL_error(L, "too many HUD draw calls");
	return list;
}

int32_t OptInt(lua_State *L, int narg, int32_t def)
{
	return static_cast<int32_t>(luaL_optnumber(L, narg, def));
}

int32_t CheckInt(lua_State *L, int narg)
{
	return static_cast<int32_t>(luaL_checknumber(L, narg));
}

// Picture, number and text flags lose their parameter byte.
int32_t DrawFlags(lua_State *L, int narg)
{
	return OptInt(L, narg, 0) & ~static_cast<int32_t>(V_PARAMMASK);
}

// Skin numbers of a playing replay are its own: through its table, when it has the entry.
int32_t ReplaySkin(int32_t skin)
{
	// Every condition guards the table read. Anything that fails one comes back unchanged,
	// including the negative translation numbers libd_getColormap passes in.
	if (demo.playback && demo.skinlist && skin >= 0 && skin < demo.numskins && demo.skinlist[skin].mapping < MAXSKINS)
		return demo.skinlist[skin].mapping;
	return skin;
}

// Pictures and colormaps ------------------------------------------------------

int libd_patchExists(lua_State *L)
{
	CheckHud(L);
	lua_pushboolean(L, W_LumpExists(luaL_checkstring(L, 1)));
	return 1;
}

int libd_cachePatch(lua_State *L)
{
	CheckHud(L);
	PushPatch(L, W_CachePatchLongName(luaL_checkstring(L, 1), ZT_PATCH));
	return 1;
}

// The frame's picture at the rotation argument and the roll angle argument
// after it, as getSpritePatch gives it; 0 results when there is none.
int PushSpriteFrame(lua_State *L, const spritedefinition_t &def, const spriteinfo_t *info, int frarg)
{
	// The unsigned conversion comes before the remainder, so -1 becomes frame 255 and 256 becomes
	// frame 0; the result is then checked against the sprite's own count.
	const uint32_t frame = static_cast<uint32_t>(OptInt(L, frarg, 0)) % 256;
	if (!def.framelist || frame >= def.numframes)
		return 0;
	spriteframeinfo_t *sprframe = &def.framelist[frame];
	// Scripts count rotations from 1, and 0 means the same as 1. Rotation 8 becomes index 7;
	// rotation 9 becomes 8, which only a sprite with sixteen rotations accepts.
	uint32_t angle = static_cast<uint32_t>(OptInt(L, frarg + 1, 1)) % 256;
	angle = (angle ? angle : 1) - 1;
	if (angle >= ((sprframe->rotationmode & ROTMODE_SIXTEEN) ? 16u : 8u))
		return 0;
	// One mirror bit per rotation index, taken after the index was checked.
	const bool flip = (sprframe->mirrorbits >> angle) & 1;
	// The roll angle counts only when it is a real number argument, and one that R_GetRollAngle
	// turns into 0 uses the unrotated picture below.
	if (lua_type(L, frarg + 2) == LUA_TNUMBER)
		if (const int32_t roll = R_GetRollAngle(static_cast<binangle_t>(lua_tonumber(L, frarg + 2))); roll != 0)
		{
			PushPatch(L,
				Patch_GetRotatedSprite(sprframe, static_cast<int32_t>(frame), static_cast<int32_t>(angle), flip, true,
					info, roll));
			// The flip was handed to the rotation call, so the script is told false here. The
			// third result, true, appears only for rotated pictures.
			lua_pushboolean(L, false);
			lua_pushboolean(L, true);
			return 3;
		}
	// UINT32_MAX marks a rotation that has no picture.
	if (sprframe->patchlump[angle] == UINT32_MAX)
		return 0;
	PushPatch(L, W_CachePatchNum(sprframe->patchlump[angle], ZT_SPRITE));
	lua_pushboolean(L, flip);
	return 2;
}

int libd_getSpritePatch(lua_State *L)
{
	CheckHud(L);
	int32_t sprite = -1;
	if (lua_type(L, 1) == LUA_TNUMBER)
		sprite = static_cast<int32_t>(lua_tonumber(L, 1));
	else if (lua_type(L, 1) == LUA_TSTRING)
	{
		const char *name = lua_tostring(L, 1);
		// The sprite < 0 condition ends the search at the first match. An unknown name, or an
		// argument of another type, leaves -1 and gives no results.
		for (int32_t i = 0; i < NUMSPRITES && sprite < 0; i++)
			if (std::strcmp(sprnames[i], name) == 0)
				sprite = i;
	}
	constexpr int32_t kPlayerSprite = 4;
	// Checked against both the fixed name table and the number of sprites set up, before sprites
	// and spriteinfo are indexed.
	if (sprite < 0 || sprite >= NUMSPRITES || static_cast<std::size_t>(sprite) >= numsprites || sprite == kPlayerSprite)
		return 0;
	return PushSpriteFrame(L, sprites[sprite], &spriteinfo[sprite], 2);
}

int libd_getSprite2Patch(lua_State *L)
{
	CheckHud(L);
	int32_t skin = -1;
	if (lua_type(L, 1) == LUA_TNUMBER)
	{
		skin = static_cast<int32_t>(lua_tonumber(L, 1));
		// A number no skin could have is an error; one that is merely unused gives no results.
		// During a replay the limit is the replay's own skin count, as the number is still in its
		// terms.
		if (skin >= MAXSKINS)
			return luaL_error(L, "skin number %d out of range (0 - %d)", skin, MAXSKINS - 1);
		if (skin < 0 || skin >= (demo.playback ? demo.numskins : numskins))
			return 0;
		skin = ReplaySkin(skin);
	}
	else if (lua_type(L, 1) == LUA_TSTRING)
		skin = R_SkinAvailable(lua_tostring(L, 1));
	// Checked again because the replay's mapping was only held below MAXSKINS, which may be more
	// than the skins present. This also catches unknown names and other argument types.
	if (skin < 0 || skin >= numskins)
		return 0;
	// Drops the skin so that the sprite set is argument 1 from here on.
	lua_remove(L, 1);

	int32_t set = -1;
	bool super = false;
	if (lua_type(L, 1) == LUA_TNUMBER)
	{
		const int32_t n = static_cast<int32_t>(lua_tonumber(L, 1));
		// A number may carry the super flag inside it; the flag is split off before the set is
		// checked against free_spr2.
		super = (n & FF_SPR2SUPER) != 0;
		set = n & ~FF_SPR2SUPER;
		if (set < 0 || set >= free_spr2)
			return 0;
	}
	else if (lua_type(L, 1) == LUA_TSTRING)
	{
		const char *name = lua_tostring(L, 1);
		for (int32_t i = 0; i < free_spr2 && set < 0; i++)
			if (std::strcmp(spr2names[i], name) == 0)
				set = i;
	}
	if (set < 0)
		return 0;
	// An explicit boolean overrides the flag in the number. Removing it puts the frame at argument
	// 2 whether or not it was given, which is where PushSpriteFrame is told to look.
	if (lua_type(L, 2) == LUA_TBOOLEAN)
	{
		super = lua_toboolean(L, 2);
		lua_remove(L, 2);
	}
	const skin_t *s = &skins[skin];
	// A set number in one byte always lies inside the skin's table of NUMPLAYERSPRITES * 2 sets.
	const uint8_t resolved = P_GetSkinSprite2(s, static_cast<uint8_t>(set | (super ? FF_SPR2SUPER : 0)), nullptr);
	static_assert(NUMPLAYERSPRITES * 2 == 256);
	return PushSpriteFrame(L, s->sprites[resolved], s->sprinfo ? &s->sprinfo[resolved] : nullptr, 2);
}

int libd_getColormap(lua_State *L)
{
	int32_t skin = TC_DEFAULT;
	if (lua_type(L, 1) == LUA_TNUMBER)
	{
		skin = static_cast<int32_t>(lua_tonumber(L, 1));
		// Numbers from 0 up name skins, while negative ones must lie between TC_BOSS and
		// TC_DEFAULT.
		if (skin >= MAXSKINS)
			return luaL_error(L, "skin number %d is out of range (>%d)", skin, MAXSKINS - 1);
		if (skin < 0 && (skin < TC_BOSS || skin > TC_DEFAULT))
			return luaL_error(L, "translation colormap index is out of range");
		skin = ReplaySkin(skin);
	}
	else if (lua_type(L, 1) == LUA_TSTRING)
	{
		skin = R_SkinAvailable(lua_tostring(L, 1));
		// An unknown skin name falls back to the default translation, unlike a number out of
		// range, which is an error.
		if (skin < 0)
			skin = TC_DEFAULT;
	}
	else if (!lua_isnoneornil(L, 1))
		luaL_typerror(L, 1, "number or string");
	const uint16_t colour = static_cast<uint16_t>(OptInt(L, 2, 0));
	CheckHud(L);
	PushColormap(L, R_GetTranslationColormap(skin, colour, GTC_CACHE));
	return 1;
}

int libd_getStringColormap(lua_State *L)
{
	// Only the colour bits of the flags matter here. A colour without a map gives no results, so
	// the script sees nil.
	const uint32_t flags = static_cast<uint32_t>(CheckInt(L, 1)) & V_CHARCOLORMASK;
	CheckHud(L);
	const uint8_t *map = V_GetStringColormap(flags);
	if (!map)
		return 0;
	PushColormap(L, map);
	return 1;
}

// Pictures drawn --------------------------------------------------------------

void DrawPatch(lua_State *L, fixed16_t x, fixed16_t y, fixed16_t hscale, fixed16_t vscale, patch_t *patch,
	int32_t flags, const uint8_t *colormap)
{
	// The same choice ends each drawing call: record for replay, or draw now. The arguments have
	// been checked by then, so a bad call records nothing.
	if (huddrawlist_h list = ActiveList(L))
		LUA_HUD_AddDrawStretched(list, x, y, hscale, vscale, patch, flags, colormap);
	else
		V_DrawStretchyFixedPatch(x, y, hscale, vscale, static_cast<uint32_t>(flags), patch, colormap);
}

int libd_draw(lua_State *L)
{
	CheckHud(L);
	const int32_t x = CheckInt(L, 1), y = CheckInt(L, 2);
	patch_t *patch = CheckPatch(L, 3);
	const int32_t flags = DrawFlags(L, 4);
	const uint8_t *colormap = OptColormap(L, 5);
	// The list takes whole coordinates, while the direct call needs fixed-point ones, hence the
	// shift by FRACBITS only in the second branch.
	if (huddrawlist_h list = ActiveList(L))
		LUA_HUD_AddDraw(list, x, y, patch, flags, colormap);
	else
		V_DrawStretchyFixedPatch(x << FRACBITS, y << FRACBITS, FRACUNIT, FRACUNIT, static_cast<uint32_t>(flags), patch,
			colormap);
	return 0;
}

int libd_drawScaled(lua_State *L)
{
	CheckHud(L);
	const fixed16_t x = CheckInt(L, 1), y = CheckInt(L, 2), scale = CheckInt(L, 3);
	// Only negative scales are refused; zero passes.
	if (scale < 0)
		return luaL_error(L, "negative scale");
	patch_t *patch = CheckPatch(L, 4);
	const int32_t flags = DrawFlags(L, 5);
	const uint8_t *colormap = OptColormap(L, 6);
	if (huddrawlist_h list = ActiveList(L))
		LUA_HUD_AddDrawScaled(list, x, y, scale, patch, flags, colormap);
	else
		V_DrawStretchyFixedPatch(x, y, scale, scale, static_cast<uint32_t>(flags), patch, colormap);
	return 0;
}

int libd_drawStretched(lua_State *L)
{
	CheckHud(L);
	const fixed16_t x = CheckInt(L, 1), y = CheckInt(L, 2), hscale = CheckInt(L, 3), vscale = CheckInt(L, 4);
	if (hscale < 0)
		return luaL_error(L, "negative horizontal scale");
	if (vscale < 0)
		return luaL_error(L, "negative vertical scale");
	patch_t *patch = CheckPatch(L, 5);
	DrawPatch(L, x, y, hscale, vscale, patch, DrawFlags(L, 6), OptColormap(L, 7));
	return 0;
}

// Numbers, fills and fades ----------------------------------------------------

int libd_drawNum(lua_State *L)
{
	CheckHud(L);
	const int32_t x = CheckInt(L, 1), y = CheckInt(L, 2), num = CheckInt(L, 3), flags = DrawFlags(L, 4);
	if (huddrawlist_h list = ActiveList(L))
		LUA_HUD_AddDrawNum(list, x, y, num, flags);
	else
		V_DrawTallNum(x, y, static_cast<uint32_t>(flags), num);
	return 0;
}

int libd_drawPaddedNum(lua_State *L)
{
	CheckHud(L);
	const int32_t x = CheckInt(L, 1), y = CheckInt(L, 2);
	// The absolute value in 64 bits: the most negative number has no 32-bit one.
	const int32_t num = static_cast<int32_t>(std::min<int64_t>(std::llabs(CheckInt(L, 3)), INT32_MAX));
	// Without a digits argument the number is padded to two digits.
	const int32_t digits = OptInt(L, 4, 2), flags = DrawFlags(L, 5);
	if (huddrawlist_h list = ActiveList(L))
		LUA_HUD_AddDrawPaddedNum(list, x, y, num, digits, flags);
	else
		V_DrawPaddedTallNum(x, y, static_cast<uint32_t>(flags), num, digits);
	return 0;
}

int libd_drawPingNum(lua_State *L)
{
	CheckHud(L);
	const int32_t x = CheckInt(L, 1), y = CheckInt(L, 2), num = CheckInt(L, 3), flags = DrawFlags(L, 4);
	const uint8_t *colormap = OptColormap(L, 5);
	if (huddrawlist_h list = ActiveList(L))
		LUA_HUD_AddDrawPingNum(list, x, y, flags, num, colormap);
	else
		V_DrawPingNum(x, y, static_cast<uint32_t>(flags), num, colormap);
	return 0;
}

void DrawFill(lua_State *L, int32_t x, int32_t y, int32_t w, int32_t h, int32_t c)
{
	if (huddrawlist_h list = ActiveList(L))
		LUA_HUD_AddDrawFill(list, x, y, w, h, c);
	else
		V_DrawFill(x, y, w, h, c);
}

int libd_drawFill(lua_State *L)
{
	// Every argument is optional; with none, the whole 320 by 200 base screen is filled with
	// colour 31.
	const int32_t x = OptInt(L, 1, 0), y = OptInt(L, 2, 0), w = OptInt(L, 3, kBaseWidth), h = OptInt(L, 4, kBaseHeight),
				  c = OptInt(L, 5, 31);
	CheckHud(L);
	DrawFill(L, x, y, w, h, c);
	return 0;
}

int libd_fadeScreen(lua_State *L)
{
	const int32_t colour = CheckInt(L, 1);
	// Cut to one byte before any check: 256 becomes 0 and draws nothing, while -1 becomes 255 and
	// fails the range check below.
	const uint8_t strength = static_cast<uint8_t>(CheckInt(L, 2));
	CheckHud(L);
	if (strength == 0)
		return 0;
	// Bits in the high byte of the colour choose a colormap fade with strengths up to 32;
	// otherwise the colour is a palette index and the limit is 10.
	const bool colormapfade = (colour & 0xFF00) != 0;
	const int32_t maximum = colormapfade ? 32 : 10;
	if (strength > maximum)
		return luaL_error(L, "%s fade strength %d out of range (0 - %d)", colormapfade ? "COLORMAP" : "TRANSMAP",
			strength, maximum);
	// Full strength hides everything behind it, so a solid fill takes the place of the fade:
	// colour 31 for a colormap fade, the given colour otherwise.
	if (strength == maximum)
	{
		DrawFill(L, 0, 0, kBaseWidth, kBaseHeight, colormapfade ? 31 : colour);
		return 0;
	}
	if (huddrawlist_h list = ActiveList(L))
		LUA_HUD_AddFadeScreen(list, static_cast<uint16_t>(colour), strength);
	else
		V_DrawFadeScreen(static_cast<uint16_t>(colour), strength);
	return 0;
}

// Text ------------------------------------------------------------------------

const char *const align_opt[] = {"left", "center", "right", "small", "small-center", "small-right", "thin",
	"thin-center", "thin-right", nullptr};
// The positions are used as numbers by libd_stringWidth: 1 is small and 2 is thin.
const char *const widtht_opt[] = {"normal", "small", "thin", nullptr};

int libd_drawString(lua_State *L)
{
	const int32_t x = CheckInt(L, 1), y = CheckInt(L, 2);
	const char *text = luaL_checkstring(L, 3);
	const int32_t flags = DrawFlags(L, 4);
	const int32_t align = luaL_checkoption(L, 5, "left", align_opt);
	CheckHud(L);
	// The string's length goes along so that ActiveList can refuse text the list has no room for.
	if (huddrawlist_h list = ActiveList(L, std::strlen(text)))
		LUA_HUD_AddDrawString(list, x, y, text, flags, align);
	else
		LUA_HUD_DrawAlignedString(x, y, text, flags, align);
	return 0;
}

int libd_drawTitleCardString(lua_State *L)
{
	const int32_t x = CheckInt(L, 1), y = CheckInt(L, 2);
	const char *text = luaL_checkstring(L, 3);
	const int32_t flags = DrawFlags(L, 4);
	const bool bossmode = Lua_optboolean(L, 5);
	const int32_t timer = OptInt(L, 6, 0), threshold = OptInt(L, 7, 0);
	const bool small = Lua_optboolean(L, 8);
	CheckHud(L);
	if (huddrawlist_h list = ActiveList(L, std::strlen(text)))
		LUA_HUD_AddDrawTitleCardString(list, x, y, flags, text, bossmode, timer, threshold, small);
	else
		V_DrawTitleCardStringFixed(x << FRACBITS, y << FRACBITS, FRACUNIT, text, static_cast<uint32_t>(flags), bossmode,
			timer, threshold, small);
	return 0;
}

int libd_drawZudaString(lua_State *L)
{
	const int32_t x = CheckInt(L, 1), y = CheckInt(L, 2);
	const char *text = luaL_checkstring(L, 3);
	const int32_t flags = DrawFlags(L, 4);
	CheckHud(L);
	if (huddrawlist_h list = ActiveList(L, std::strlen(text)))
		LUA_HUD_AddDrawZudaString(list, x, y, text, flags);
	else
		V_DrawStringScaled(x << FRACBITS, y << FRACBITS, FRACUNIT, FRACUNIT, FRACUNIT, static_cast<uint32_t>(flags),
			nullptr, 18, text);
	return 0;
}

int libd_stringWidth(lua_State *L)
{
	const char *text = luaL_checkstring(L, 1);
	const uint32_t flags = static_cast<uint32_t>(OptInt(L, 2, 0));
	const int type = luaL_checkoption(L, 3, "normal", widtht_opt);
	CheckHud(L);
	// Small text is measured as the normal font at half scale, while thin text has a font of its
	// own at full scale. The division below turns the fixed-point width into whole units.
	const fixed16_t scale = type == 1 ? FRACUNIT / 2 : FRACUNIT;
	const int32_t font = type == 2 ? 2 : 0;
	lua_pushnumber(L, V_StringScaledWidth(scale, FRACUNIT, FRACUNIT, flags, font, text) / FRACUNIT);
	return 1;
}

int libd_titleCardStringWidth(lua_State *L)
{
	const char *text = luaL_checkstring(L, 1);
	const bool small = Lua_optboolean(L, 2);
	CheckHud(L);
	lua_pushnumber(L, V_TitleCardStringWidth(text, small));
	return 1;
}

// The local random generator --------------------------------------------------

int libd_RandomFixed(lua_State *L)
{
	CheckHud(L);
	lua_pushnumber(L, M_RandomFixed());
	return 1;
}

int libd_RandomByte(lua_State *L)
{
	CheckHud(L);
	lua_pushnumber(L, M_RandomByte());
	return 1;
}

void WarnOnce(bool &warned, const char *message)
{
	// Each message has its own flag, passed by reference; LUA_ResetHud clears both so they can
	// appear again.
	if (warned)
		return;
	warned = true;
	CONS_Alert(ALERT_WARNING, "%s\n", message);
}

bool warned_key = false, warned_range = false;

int libd_RandomKey(lua_State *L)
{
	const int32_t n = CheckInt(L, 1);
	CheckHud(L);
	// Only a warning: the draw below is still made with the number as given.
	if (n > 65536)
		WarnOnce(warned_key, "v.RandomKey: range > 65536 is undefined behavior");
	lua_pushnumber(L, M_RandomKey(n));
	return 1;
}

int libd_RandomRange(lua_State *L)
{
	int32_t a = CheckInt(L, 1), b = CheckInt(L, 2);
	CheckHud(L);
	// The bounds may come in either order.
	if (b < a)
		std::swap(a, b);
	// Subtracted in 64 bits, since bounds of -2000000000 and 2000000000 lie 4000000000 apart, too
	// much for 32 bits. Bounds of 0 and 65535 pass quietly; 0 and 65536 warn.
	if (static_cast<int64_t>(b) - a >= 65536)
		WarnOnce(warned_range, "v.RandomRange: range > 65536 is undefined behavior");
	lua_pushnumber(L, M_RandomRange(a, b));
	return 1;
}

int libd_SignedRandom(lua_State *L)
{
	CheckHud(L);
	// Shifts a byte of 0 to 255 to the range -128 to 127.
	lua_pushnumber(L, M_RandomByte() - 128);
	return 1;
}

int libd_RandomChance(lua_State *L)
{
	const fixed16_t p = CheckInt(L, 1);
	CheckHud(L);
	lua_pushboolean(L, M_RandomFixed() < p);
	return 1;
}

// Screen facts ----------------------------------------------------------------

int PushNumber(lua_State *L, int32_t value)
{
	// The check sits here so that the small getters built on this helper cannot be used outside a
	// hook. libd_dupx and libd_dupy call it before pushing their second result.
	CheckHud(L);
	lua_pushnumber(L, value);
	return 1;
}

int libd_width(lua_State *L)
{
	return PushNumber(L, vid.width);
}

int libd_height(lua_State *L)
{
	return PushNumber(L, vid.height);
}

int libd_dupx(lua_State *L)
{
	PushNumber(L, vid.dupx);
	lua_pushnumber(L, vid.fscalex);
	return 2;
}

int libd_dupy(lua_State *L)
{
	PushNumber(L, vid.dupy);
	lua_pushnumber(L, vid.fscaley);
	return 2;
}

int libd_renderer(lua_State *L)
{
	CheckHud(L);
	lua_pushstring(L, rendermode == render_soft ? "software" : rendermode == render_opengl ? "opengl" : "none");
	return 1;
}

int libd_getlocaltransflag(lua_State *L)
{
	// Turns the HUD translucency setting into a transparency level in the alpha field from bit 16
	// up: a setting of 10 gives 0, and 7 gives 3 << 16.
	return PushNumber(L, (10 - st_translucency) << 16);
}

int libd_getDeltaTime(lua_State *L)
{
	return PushNumber(L, renderdeltatics);
}

// drawOnMinimap ---------------------------------------------------------------

// The fade step of the minimap as the level title's exit ticker gives it; 0 draws nothing.
int32_t MinimapFade()
{
	// Integer division makes the steps: ticker 5 gives 20 / 17 = 1, 9 gives 2, 13 gives 3, and
	// from 17 on the result stays 4.
	if (lt_exitticker < 5)
		return 0;
	return lt_exitticker <= 16 ? (4 * lt_exitticker) / 17 : 4;
}

int libd_drawOnMinimap(lua_State *L)
{
	CheckHud(L);
	const fixed16_t x = CheckInt(L, 1), y = CheckInt(L, 2), scale = CheckInt(L, 3);
	patch_t *patch = CheckPatch(L, 4);
	const uint8_t *colormap = OptColormap(L, 5);
	const bool nocentre = Lua_optboolean(L, 6);

	// One row for each split-screen layout, holding the screen position of the minimap's centre;
	// r_splitscreen is capped at 3 to stay inside it.
	constexpr int32_t bases[4][2] = {{270, 84}, {270, 100}, {240, 150}, {160, 100}};
	const int32_t views = std::min<int32_t>(r_splitscreen, 3);
	const int32_t fade = MinimapFade();
	const patch_t *map = minimapinfo.minimap_pic;
	// Comes after the argument checks, so a wrong argument raises an error even when nothing would
	// be drawn. Only the first of the four views draws, which keeps a hook run for each view from
	// repeating the icon.
	if (fade == 0 || gamestate != GS_LEVEL || (viewcontext % 4) != 0 || !map)
		return 0;
	uint32_t flags = views == 3 ? 0u : static_cast<uint32_t>(V_SNAPTORIGHT);
	// With three views the fade and the HUD's translucency share the alpha
	// field: the stronger of the two is kept.
	const int32_t hudtrans = V_ElementTransLevel(V_HUDTRANS);
	// A higher level is more transparent: fade 1 gives 9 and fade 4 gives 6, and the larger of
	// that and the HUD's own level wins. The -1 of the other layouts selects the plain V_HUDTRANS
	// flag below.
	const int32_t alpha = views == 2 ? std::max(10 - fade, hudtrans) : -1;
	if (alpha >= 10)
		return 0;
	flags |= alpha >= 0 ? static_cast<uint32_t>(alpha) << 16 : static_cast<uint32_t>(V_HUDTRANS);

	const int32_t left = minimapinfo.min_x, right = minimapinfo.max_x;
	const int32_t bottom = minimapinfo.min_y, top = minimapinfo.max_y;
	const int32_t width = right - left, height = top - bottom;
	// Both sizes are divisors below, so an empty or reversed extent has to end here.
	if (width <= 0 || height <= 0)
		return 0;
	const int32_t cx = left + width / 2, cy = bottom + height / 2;
	const fixed16_t xscale = FixedDiv(map->width * FRACUNIT, width * FRACUNIT);
	const fixed16_t yscale = FixedDiv(map->height * FRACUNIT, height * FRACUNIT);
	// One zoom for both axes, the smaller of the two, keeps the level's proportions and fits it
	// inside the picture. The factor 62260 then shrinks it slightly.
	const fixed16_t zoom = FixedMul(std::min(xscale, yscale), 62260);
	fixed16_t dx = FixedMul(x, zoom) - FixedMul(cx * FRACUNIT, zoom);
	// Encore mode mirrors the level, so the horizontal distance from the centre changes sign, and
	// so does the picture's left offset below.
	if (encoremode)
		dx = -dx;
	const fixed16_t dy = FixedMul(y, zoom) - FixedMul(cy * FRACUNIT, zoom);
	const int32_t leftterm = encoremode ? map->leftoffset : -map->leftoffset;
	fixed16_t sx = ((bases[views][0] + leftterm) * FRACUNIT) + dx;
	// Level y grows upwards and screen y downwards, so dy is subtracted where dx was added.
	fixed16_t sy = ((bases[views][1] - map->topoffset) * FRACUNIT) - dy;
	if (!nocentre)
	{
		// Moves the icon back by half its scaled size to centre it on the point. The product is
		// taken in 64 bits because width times scale can pass 32 bits before it is halved.
		sx -= static_cast<fixed16_t>((static_cast<int64_t>(patch->width) * scale) / 2);
		sy -= static_cast<fixed16_t>((static_cast<int64_t>(patch->height) * scale) / 2);
	}
	if (huddrawlist_h list = ActiveList(L))
		LUA_HUD_AddDrawScaled(list, sx, sy, scale, patch, static_cast<int32_t>(flags), colormap);
	else
		V_DrawStretchyFixedPatch(sx, sy, scale, scale, flags, patch, colormap);
	return 0;
}

// Registered without a global name; scripts receive this table as the first argument of a HUD
// hook.
const luaL_Reg lib_draw[] = {
	{"patchExists", libd_patchExists},
	{"cachePatch", libd_cachePatch},
	{"getSpritePatch", libd_getSpritePatch},
	{"getSprite2Patch", libd_getSprite2Patch},
	{"getColormap", libd_getColormap},
	{"getStringColormap", libd_getStringColormap},
	{"draw", libd_draw},
	{"drawScaled", libd_drawScaled},
	{"drawStretched", libd_drawStretched},
	{"drawNum", libd_drawNum},
	{"drawPaddedNum", libd_drawPaddedNum},
	{"drawPingNum", libd_drawPingNum},
	{"drawFill", libd_drawFill},
	{"fadeScreen", libd_fadeScreen},
	{"drawString", libd_drawString},
	{"drawTitleCardString", libd_drawTitleCardString},
	{"drawZudaString", libd_drawZudaString},
	{"stringWidth", libd_stringWidth},
	{"titleCardStringWidth", libd_titleCardStringWidth},
	{"RandomFixed", libd_RandomFixed},
	{"RandomByte", libd_RandomByte},
	{"RandomKey", libd_RandomKey},
	{"RandomRange", libd_RandomRange},
	{"SignedRandom", libd_SignedRandom},
	{"RandomChance", libd_RandomChance},
	{"width", libd_width},
	{"height", libd_height},
	{"dupx", libd_dupx},
	{"dupy", libd_dupy},
	{"renderer", libd_renderer},
	{"localTransFlag", libd_getlocaltransflag},
	{"drawOnMinimap", libd_drawOnMinimap},
	{"getDeltaTime", libd_getDeltaTime},
	{nullptr, nullptr},
};

const luaL_Reg lib_hud[] = {
	{"enable", lib_hudenable},
	{"disable", lib_huddisable},
	{"enabled", lib_hudenabled},
	{"add", lib_hudadd},
	{nullptr, nullptr},
};

void DefineMeta(lua_State *L, const char *name, lua_CFunction get, lua_CFunction set)
{
	luaL_newmetatable(L, name);
	lua_pushcfunction(L, get);
	lua_setfield(L, -2, "__index");
	// Without a setter, a script's write to the handle fails with Lua's own error.
	if (set)
	{
		lua_pushcfunction(L, set);
		lua_setfield(L, -2, "__newindex");
	}
	lua_pop(L, 1);
}
} // namespace

bool LUA_HudEnabled(int32_t option)
{
	// With no script state every element shows. The range tests come before the shift, because
	// shifting a 32-bit value by 32 or more is undefined.
	return !gL || option < 0 || option >= 32 || ((hud_enabled >> option) & 1) != 0;
}

int LUA_HudLib(lua_State *L)
{
	hud_enabled = ~0u;
	lua_newtable(L);
	// A null name makes luaL_register fill the table on top of the stack. luaL_ref then pops that
	// table and keeps it alive in the registry.
	luaL_register(L, nullptr, lib_draw);
	lib_draw_ref = luaL_ref(L, LUA_REGISTRYINDEX);
	DefineMeta(L, kColormapMeta, colormap_get, nullptr);
	DefineMeta(L, kPatchMeta, patch_get, patch_set);
	DefineMeta(L, kCameraMeta, camera_get, nullptr);
	luaL_register(L, "hud", lib_hud);
	lua_pop(L, 1);
	return 0;
}

void LUA_SetHudHook(int32_t kind, huddrawlist_h list)
{
	// Needs a live state, as gL is not tested. The hook's arguments are left on the stack for the
	// caller: the drawing table, then the player and camera for the game HUD, the player and two
	// times for the title card, or nothing more for other kinds.
	lua_State *L = gL;
	lua_rawgeti(L, LUA_REGISTRYINDEX, lib_draw_ref);
	lua_pushlightuserdata(L, list);
	lua_setfield(L, LUA_REGISTRYINDEX, "HUD_DRAW_LIST");
	switch (kind)
	{
	case HUDHOOK_GAME:
		LUA_PushUserdata(L, stplyr, "PLAYER_T*");
		LUA_PushUserdata(L, &camera[viewcontext % 4], kCameraMeta);
		// Views count from 0 but scripts see cameras from 1, so view 0 stores 1.
		camnum = static_cast<uint8_t>(viewcontext % 4 + 1);
		break;
	case HUDHOOK_TITLECARD:
		LUA_PushUserdata(L, stplyr, "PLAYER_T*");
		lua_pushnumber(L, lt_ticker);
		lua_pushnumber(L, lt_endtime + 35);
		break;
	default: break;
	}
}

void LUA_HUD_NewTic(int32_t kind)
{
	// Between tics the list is left alone, since LUA_HUD_Replay still has to draw from it.
	if (gL && renderisnewtic)
		LUA_HUD_ClearDrawList(LUA_HUD_KindList(kind));
}

void LUA_HUD_RunHooks(int32_t kind)
{
	// Hooks run once per new tic and not per frame, so their cost does not grow with the frame
	// rate.
	if (renderisnewtic && LUA_HasHudHooks(kind))
		LUA_HookHUD(LUA_HUD_KindList(kind), kind);
}

void LUA_HUD_Replay(int32_t kind)
{
	if (gL)
		LUA_HUD_DrawList(LUA_HUD_KindList(kind));
}

void LUA_ResetHud()
{
	hud_enabled = ~0u;
	// The reference is forgotten, not released: LUA_Shutdown has already closed the state, and the
	// registry went with it.
	lib_draw_ref = LUA_NOREF;
	camnum = 1;
	warned_key = warned_range = false;
	LUA_HUD_ResetDrawLists();
}
