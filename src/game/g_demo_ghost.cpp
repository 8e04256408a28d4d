// Ghosts: earlier time-attack runs raced along beside the live round, and the
// summary of a staff replay.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "core/z_zone.h"
#include "game/g_demo.h"
#include "game/g_demo_reader.h"
#include "game/g_game.h"
#include "info/info_colors.h"
#include "kart/k_color.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "render/r_draw.h"
#include "render/r_things.h"
#include "resources/r_skins.h"
#include "state/d_netstate.h"
#include "resources/p_mapheader.h"
#include "world/p_specials.h"

namespace
{

constexpr uint8_t FADEIN_TICS = 36;
// Tics a stopped ghost's object has left before its fuse runs out.
constexpr int32_t END_FUSE = 35;
constexpr uint32_t GHOST_TRANSLUCENCY = 3u << FF_TRANSSHIFT;

// What the ghost data rebuilt so far.
struct ghoststate_t
{
	// A tic record holds just the fields its bits announce, so the others carry over from here.
	ghostpos_t pos, mom;
	binangle_t angle = 0;
	uint8_t frame = 0, sprite2 = 0;
};

// One ghost: its own copy of the replay file, the place reached in it and the objects it drives.
// The object pointers are counted references, so they go through P_SetTarget2 while the level's
// objects exist.
struct replayghost_t
{
	std::string name; // for messages
	uint8_t digest[16] = {};
	std::vector<uint8_t> data;
	std::size_t pos = 0; // the next tic record
	// 1 cycles the rainbow, 2 flashes around the character's super colour, and other values show
	// basecolor.
	uint16_t colorcode = 0;
	uint8_t fadein = FADEIN_TICS;
	uint16_t format = 0;
	std::unique_ptr<demoskin_t, decltype(&std::free)> skins{nullptr, &std::free};
	uint8_t numskins = 0;
	// Set by the DXD_START record; TickGhost uses it to line the recorded start up with the live
	// one.
	bool linecrossed = false;
	bool done = false;
	ghoststate_t state;
	mobj_t *mo = nullptr;     // counted
	mobj_t *follow = nullptr; // counted
	uint16_t basecolor = 0;
	demobuffersizes_t sizes{};
};

// Newest first.
std::vector<std::unique_ptr<replayghost_t>> ghosts;

// The header fields a ghost or a staff brief needs.
struct ghostheader_t
{
	demopreamble_t preamble;
	demomapinfo_t map;
	uint8_t digest[16] = {};
	uint32_t time = 0xFFFFFFFF, lap = 0xFFFFFFFF;
};

// Everything from the add-on list to the player records; the reader is left
// at the character list.
void ReadUpToCharacters(DemoReader &r, ghostheader_t &h)
{
	h.map.mapname = r.ztext(64);
	r.skip(16); // the map digest
	h.map.flags = r.u16();
	h.map.gametype = r.ztext(32);
	h.map.laps = r.u8();
	G_SkipDemoAddons(r);
}

// The time slots, seeds, info offset, settings, Grand Prix block, unlocks and
// the music variation.
void SkipToPlayers(DemoReader &r, ghostheader_t &h)
{
	G_ReadDemoTimeSlots(r, h.map.flags, &h.time, &h.lap);
	// 29 seeds of 4 bytes and the 4-byte info offset, 120 bytes together.
	r.skip(29 * 4 + 4);
	G_SkipDemoVars(r);
	G_SkipDemoGrandPrixAndUnlocks(r, h.map.flags, h.preamble.format);
}

uint8_t ListEntry(const replayghost_t &g, uint8_t number)
{
	// A number beyond the replay's list falls back to its first entry.
	return number < g.numskins ? number : 0;
}

// The loaded character of a list entry; 0 when it matched none.
int32_t LoadedCharacter(const replayghost_t &g, uint8_t number)
{
	const uint8_t mapping = g.skins.get()[ListEntry(g, number)].mapping;
	return mapping < numskins ? mapping : 0;
}

void Notice(const char *format, const std::string &name)
{
	CONS_Printf(format, name.c_str());
}

bool HasDigest(const uint8_t *digest)
{
	return std::any_of(ghosts.begin(), ghosts.end(),
		[&](const std::unique_ptr<replayghost_t> &g) { return std::memcmp(g->digest, digest, 16) == 0; });
}

// The first player start, else the first deathmatch start.
const mapthing_t *GhostStart()
{
	if (playerstarts[0])
		return playerstarts[0];
	return numdmstarts > 0 ? deathmatchstarts[0] : nullptr;
}

// Spawns the ghost's object at the start, hidden until its first record is shown.
void PlaceAtStart(replayghost_t &g)
{
	const mapthing_t *start = GhostStart();
	const fixed16_t x = start ? static_cast<fixed16_t>(start->x) << FRACBITS : 0;
	const fixed16_t y = start ? static_cast<fixed16_t>(start->y) << FRACBITS : 0;
	mobj_t *mo = P_SpawnMobj(x, y, 0, MT_GHOST);
	if (start)
	{
		// The start's z is measured from the floor, or down from the ceiling when flipped, and
		// clamped to the room. With floor 0, ceiling 256, player height 48 and z 64, the ghost
		// stands at 64, or at 144 when flipped.
		const fixed16_t f = mo->floorz, c = mo->ceilingz - mobjinfo[MT_PLAYER].height;
		const fixed16_t o = static_cast<fixed16_t>(start->z) << FRACBITS;
		// The flip option and a nonzero first argument cancel each other when both are set.
		const bool flipped = ((start->options & MTF_OBJECTFLIP) != 0) != (start->args[0] != 0);
		mo->z = flipped ? std::max(c - o, f) : std::min(f + o, c);
		mo->angle = static_cast<binangle_t>(FixedAngle(static_cast<fixed16_t>(start->angle) << FRACBITS));
	}
	P_SetMobjStateNF(mo, S_ZUDA_STILL);
	mo->sprite2 = static_cast<uint8_t>(states[S_ZUDA_STILL].frame & 0xFF);
	mo->renderflags |= RF_DONTDRAW;
	// Tics of -1 hold the state still; the frames come from the replay data instead.
	mo->tics = -1;
	// Seeded from the spawned object, since the first record may leave out fields that have not
	// changed.
	g.state.pos = {mo->x, mo->y, mo->z};
	g.state.angle = mo->angle;
	P_SetTarget2(&g.mo, mo);
}

void Dress(replayghost_t &g, uint8_t character, const char *colorname)
{
	mobj_t *mo = g.mo;
	mo->skin = &skins[LoadedCharacter(g, character)];
	mo->color = mo->skin->prefcolor;
	// A colour name that matches nothing gives 0 and leaves the character's preferred colour.
	if (const uint16_t color = R_GetColorByName(colorname))
		mo->color = color;
	// Kept so that ReadExtras can restore it when a colour code ends.
	g.basecolor = mo->color;
}

// Drops the counted references; this must happen before the record holding the pointers is
// destroyed.
void Release(replayghost_t &g)
{
	if (g.follow)
		P_SetTarget2<mobj_t>(&g.follow, nullptr);
	if (g.mo)
		P_SetTarget2<mobj_t>(&g.mo, nullptr);
}

// Malformed data ends the ghost where it stands: add-ons ship staff ghosts.
void EndMalformed(replayghost_t &g, const char *what)
{
	CONS_Alert(ALERT_WARNING, "Ghost %s: %s; it stops here.\n", g.name.c_str(), what);
	// G_GhostTicker passes over the ghost from now on, while its object remains until the fuse
	// ends.
	g.done = true;
	if (!P_MobjWasRemoved(g.mo))
	{
		g.mo->momx = g.mo->momy = g.mo->momz = 0;
		g.mo->fuse = END_FUSE;
	}
}

// The extra-data records of a tic, up to its end byte; false when malformed.
bool SkipExtraData(replayghost_t &g, DemoReader &r)
{
	// A negative peek means the data has run out before the end byte.
	for (int32_t at = r.peek(); at != DW_END; at = r.peek())
	{
		if (at < 0)
			return false;
		if (at == DW_RNG)
		{
			// The marker byte and 29 seeds, 117 bytes; a ghost has no use for the seed check.
			r.skip(1 + 29 * 4);
			continue;
		}
		const uint8_t slot = r.u8();
		const uint8_t flags = r.u8();
		// A ghost replay holds one player in slot 0, so a record for another slot means the data
		// can't be followed.
		if (slot != 0)
			return false;
		if (flags & DXD_JOINDATA)
		{
			r.skip(32);
			if (r.u8() != 0)
				return false; // a bot joined
		}
		if (flags & DXD_PLAYSTATE)
			r.skip(1);
		if (flags & DXD_SKIN)
			r.skip(1);
		// Text widths depend on the replay's format, so the sizes kept at loading are used, not
		// the current ones.
		if (flags & DXD_COLOR)
			r.skip(g.sizes.color_name);
		if (flags & DXD_NAME)
			r.skip(g.sizes.player_name);
		if (flags & DXD_FOLLOWER)
			r.skip(g.sizes.skin_name + g.sizes.color_name);
		if (flags & DXD_WEAPONPREF)
			r.skip(1);
		// This flag has no bytes of its own.
		if (flags & DXD_START)
			g.linecrossed = true;
		if (!r.ok())
			return false;
	}
	r.skip(1);
	return r.ok();
}

void SkipTiccmd(DemoReader &r)
{
	// The first word tells which fields follow: ZT_FWD with ZT_BUTTONS (0x0021) skips 1 + 2 = 3
	// bytes.
	const uint16_t ziptic = r.u16();
	std::size_t size = 0;
	static const struct
	{
		uint16_t bit;
		uint8_t bytes;
	} fields[] = {{ZT_FWD, 1}, {ZT_TURNING, 2}, {ZT_ANGLE, 2}, {ZT_THROWDIR, 2}, {ZT_BUTTONS, 2}, {ZT_AIMING, 2},
		{ZT_LATENCY, 1}, {ZT_FLAGS, 1}};
	for (const auto &field : fields)
		if (ziptic & field.bit)
			size += field.bytes;
	r.skip(size);
	if (ziptic & ZT_BOT)
	{
		// A second word with its own bits, whose values overlap those of the first; each set bit
		// adds one byte.
		const uint16_t bot = r.u16();
		r.skip(((bot & ZT_BOT_TURN) ? 1 : 0) + ((bot & ZT_BOT_SPINDASH) ? 1 : 0) + ((bot & ZT_BOT_ITEM) ? 1 : 0));
	}
}

// Fills g.state and leaves the object alone; RunTic applies the result once the reader has proved
// good.
void ReadPosition(replayghost_t &g, DemoReader &r, uint8_t ziptic)
{
	ghoststate_t &s = g.state;
	G_ReadGhostPosition(r, ziptic, s.pos, s.mom);
	if (ziptic & GZT_ANGLE)
		s.angle = static_cast<binangle_t>(r.u8()) << 24;
	if (ziptic & GZT_FRAME)
		s.frame = r.u8();
	if (ziptic & GZT_SPR2)
		s.sprite2 = r.u8();
}

// The explosions of the enemies the recorded run destroyed.
void ReadHits(replayghost_t &g, DemoReader &r)
{
	const uint16_t count = r.u16();
	for (uint16_t i = 0; i < count && r.ok(); i++)
	{
		const uint32_t type = r.u32();
		const int16_t health = static_cast<int16_t>(r.u16());
		const fixed16_t x = static_cast<fixed16_t>(r.u32());
		const fixed16_t y = static_cast<fixed16_t>(r.u32());
		const fixed16_t z = static_cast<fixed16_t>(r.u32());
		const binangle_t angle = r.u32();
		// Tested after the whole 22-byte entry is read, so that a skipped entry leaves the reader
		// at the next one. At most the first four entries of a tic can explode, and just those
		// whose recorded health is 0.
		if (!r.ok() || i >= 4 || type >= NUMMOBJTYPES || health != 0)
			continue;
		const uint32_t flags = mobjinfo[type].flags;
		if (!(flags & MF_SHOOTABLE) || !(flags & MF_ENEMY))
			continue;
		mobj_t *poof = P_SpawnMobj(x, y, z, MT_GHOST);
		poof->angle = angle;
		// The explosion is for show and must not block or touch the live round.
		poof->flags = MF_NOBLOCKMAP | MF_NOGRAVITY | MF_NOCLIP | MF_NOCLIPHEIGHT;
		poof->health = 0;
		P_SetMobjStateNF(poof, S_XPLD1);
	}
	(void)g;
}

// The extras of a ghost tic; true when the ghost flipped.
bool ReadExtras(replayghost_t &g, DemoReader &r)
{
	mobj_t *mo = g.mo;
	// The extras follow in the order of the tests below, so these blocks can't be reordered.
	const uint8_t extra = r.u8();
	if (extra & EZT_COLOR)
	{
		g.colorcode = r.u16();
		if (g.colorcode != 1 && g.colorcode != 2)
			mo->color = g.basecolor;
	}
	if (extra & EZT_FLIP)
		mo->eflags ^= MFE_VERTICALFLIP;
	if (extra & EZT_SCALE)
	{
		mo->destscale = static_cast<fixed16_t>(r.u32());
		// A scale from a failed read is not applied.
		if (r.ok() && mo->destscale != mo->scale)
			P_SetScale(mo, mo->destscale);
	}
	if (extra & EZT_HIT)
		ReadHits(g, r);
	// The remainder keeps the sprite number inside the sprite table.
	if (extra & EZT_SPRITE)
		mo->sprite = r.u16() % NUMSPRITES;
	// Not shown by a ghost, but its 6 bytes must be passed to reach what follows.
	if (extra & EZT_ITEMDATA)
		r.skip(6);
	if (extra & EZT_STATDATA)
	{
		const uint8_t character = r.u8();
		r.skip(6);
		if (r.ok())
			mo->skin = &skins[LoadedCharacter(g, character)];
	}
	return (extra & EZT_FLIP) != 0;
}

// The object may have been removed by other code already; the counted reference still has to be
// dropped then.
void RemoveFollower(replayghost_t &g)
{
	if (!P_MobjWasRemoved(g.follow))
		P_RemoveMobj(g.follow);
	if (g.follow)
		P_SetTarget2<mobj_t>(&g.follow, nullptr);
}

// Reads one follower record, whose placement is relative to the ghost, so RunTic must have moved
// the ghost first.
void ReadFollower(replayghost_t &g, DemoReader &r, bool flipped)
{
	mobj_t *mo = g.mo;
	const uint8_t flags = r.u8();
	const bool appeared = flags & FZT_SPAWNED;
	if (appeared)
	{
		const uint16_t height = r.u16();
		const uint8_t skin = (flags & FZT_SKIN) ? r.u8() : 0;
		if (!r.ok())
			return;
		// A new spawn replaces the follower, so the old object must go before its pointer is
		// overwritten.
		RemoveFollower(g);
		mobj_t *follow = P_SpawnMobjFromMobj(mo, 0, 0, 0, MT_GHOST);
		P_SetTarget2(&g.follow, follow);
		P_SetTarget2(&follow->tracer, mo);
		P_SetTarget2(&mo->tracer, follow);
		follow->tics = -1;
		follow->height = FixedMul(follow->scale, static_cast<fixed16_t>(height) << FRACBITS);
		if (flags & FZT_LINKDRAW)
			follow->flags2 |= MF2_LINKDRAW;
		if (flags & FZT_COLORIZED)
			follow->colorized = 1;
		if (flags & FZT_SKIN)
			follow->skin = &skins[skin < numskins ? skin : 0];
	}
	// Without a scale of its own the follower takes the ghost's.
	const fixed16_t scale = (flags & FZT_SCALE) ? static_cast<fixed16_t>(r.u32()) : mo->destscale;
	fixed16_t offset[3];
	for (fixed16_t &o : offset)
		o = g.format >= 13 ? static_cast<fixed16_t>(r.u32()) : static_cast<int16_t>(r.u16()) * 256;
	const uint8_t sprite2 = (flags & FZT_SKIN) ? r.u8() : 0;
	const uint16_t sprite = r.u16();
	const uint8_t frame = r.u8();
	const uint16_t color = r.u16();
	mobj_t *follow = g.follow;
	// Checked after the last field, so a follower that is gone still has its bytes consumed and
	// the tic's end byte is found.
	if (!r.ok() || P_MobjWasRemoved(follow))
		return;
	follow->destscale = scale;
	if (follow->scale != scale)
		P_SetScale(follow, scale);
	P_MoveOrigin(follow, mo->x + offset[0], mo->y + offset[1], mo->z + offset[2]);
	follow->sprite2 = sprite2;
	follow->sprite = sprite % NUMSPRITES;
	// Keeps the translucency bits the object already has, since the record gives just the low
	// byte.
	follow->frame = frame | (follow->frame & FF_TRANSMASK);
	follow->angle = mo->angle;
	follow->color = color < numskincolors ? color : 0;
	// A follower spawned this tic came from a ghost that had already flipped; turning it again
	// would undo that.
	if (flipped && !appeared)
	{
		follow->flags2 ^= MF2_OBJECTFLIP;
		follow->eflags ^= MFE_VERTICALFLIP;
	}
}

void ShowFrame(replayghost_t &g)
{
	mobj_t *mo = g.mo;
	mo->frame = g.state.frame | GHOST_TRANSLUCENCY;
	if (g.fadein)
	{
		// Extra translucency that shrinks as the ghost fades in: with 36 tics left 36 * 0x2AC0 =
		// 393984 masks to 0x60000, with 6 left to 0x10000, and from 5 down to 0.
		mo->frame += (static_cast<uint32_t>(g.fadein) * 0x2AC0) & 0x3F0000;
		g.fadein--;
		mo->renderflags &= ~RF_DONTDRAW;
	}
}

void ShowColorCode(replayghost_t &g)
{
	mobj_t *mo = g.mo;
	if (g.colorcode == 1)
		mo->color = K_RainbowColor(leveltime);
	else if (g.colorcode == 2)
	{
		// Runs 4, 3, 2, 1, 0, 1, 2, 3, 4, each value for two tics, and is added to the first
		// colour of the super range.
		const int32_t flash = std::abs(static_cast<int32_t>((leveltime / 2) % 9) - 4);
		mo->color = static_cast<uint16_t>((mo->skin ? mo->skin->supercolor : 116) + flash);
	}
}

// Stops the ghost where it is; it fades out on its fuse.
void Finish(replayghost_t &g)
{
	g.done = true;
	// TickGhost has checked that the ghost's object exists; the follower has had no such check,
	// hence the test below.
	g.mo->momx = g.mo->momy = g.mo->momz = 0;
	g.mo->fuse = END_FUSE;
	if (!P_MobjWasRemoved(g.follow))
		g.follow->fuse = END_FUSE;
}

// One tic of the ghost's data; false when the ghost stopped.
bool RunTic(replayghost_t &g)
{
	// Plays one record: extra data, the player's command, then at most one ghost entry closed by
	// DW_END. Reading starts at g.pos, which moves on only when the whole record proved good.
	DemoReader r(g.data.data(), g.data.size(), g.pos);
	if (!SkipExtraData(g, r))
	{
		EndMalformed(g, "its extra data is malformed");
		return false;
	}
	SkipTiccmd(r);
	const int32_t slot = r.peek();
	// Either the entry of slot 0 or, when the tic has no ghost entry, the end byte directly.
	if (slot != 0 && slot != DW_END)
	{
		EndMalformed(g, "its ghost data is not of one player");
		return false;
	}
	bool flipped = false;
	if (slot == 0)
	{
		r.skip(1);
		const uint8_t ziptic = r.u8();
		ReadPosition(g, r, ziptic);
		// A cut record must not move the ghost to a half-read position.
		if (r.ok())
		{
			P_MoveOrigin(g.mo, g.state.pos.x, g.state.pos.y, g.state.pos.z);
			g.mo->angle = g.state.angle;
			g.mo->sprite2 = g.state.sprite2;
		}
		if (ziptic & GZT_EXTRA)
			flipped = ReadExtras(g, r);
		// Set before the follower and the colour code, so the ghost is visible from its first
		// entry on.
		ShowFrame(g);
		if (ziptic & GZT_FOLLOW)
			ReadFollower(g, r, flipped);
		else
			RemoveFollower(g);
		ShowColorCode(g);
	}
	if (r.u8() != DW_END || !r.ok())
	{
		EndMalformed(g, "its ghost data is cut or malformed");
		return false;
	}
	g.pos = r.pos();
	// Looks ahead so that the ghost finishes with its last record instead of failing on the next
	// tic.
	if (r.peek() == DEMOMARKER || r.peek() < 0)
	{
		Finish(g);
		return false;
	}
	return true;
}

void TickGhost(replayghost_t &g)
{
	// The level may have removed the object, and RunTic writes to it without asking.
	if (P_MobjWasRemoved(g.mo))
	{
		g.done = true;
		return;
	}
	// A ghost already over the line waits here while the live round's start time lies ahead.
	if (g.linecrossed && leveltime < starttime && G_TimeAttackStart())
		return;
	// A run that crossed the line later than the live player catches up at once.
	while (RunTic(g) && leveltime >= starttime && !g.linecrossed && G_TimeAttackStart())
	{
	}
}

// Reads the header and the one player record; null (with its notice) when the
// replay is unfit to be a ghost.
std::unique_ptr<replayghost_t> LoadGhost(const uint8_t *data, std::size_t size, const std::string &name)
{
	DemoReader r(data, size);
	ghostheader_t h;
	switch (G_ReadDemoPreamble(r, h.preamble))
	{
	case demopreamble_status_t::ok: break;
	case demopreamble_status_t::badformat: Notice("Ghost %s: Demo version incompatible.\n", name); return nullptr;
	case demopreamble_status_t::notplay: Notice("Ghost %s: Demo format unacceptable.\n", name); return nullptr;
	default: Notice("Ghost %s: Not a Yrvo replay.\n", name); return nullptr;
	}
	std::memcpy(h.digest, data + DEMO_MD5_OFFSET, 16);
	// Matched by the replay's digest and not its name, so the same run under two names is added
	// once. Ghosts that have finished still count.
	if (HasDigest(h.digest))
	{
		CONS_Debug(DBG_SETUP, "Rejecting duplicate ghost %s (MD5 was matched)\n", name.c_str());
		return nullptr;
	}
	ReadUpToCharacters(r, h);
	if (!r.ok())
	{
		Notice("Ghost %s: Demo format unacceptable.\n", name);
		return nullptr;
	}
	if (!(h.map.flags & DF_GHOST))
	{
		Notice("Ghost %s: No ghost data in this demo.\n", name);
		return nullptr;
	}
	if (h.map.flags & DF_LUAVARS)
	{
		Notice("Ghost %s: Replay data contains luavars, cannot continue.\n", name);
		return nullptr;
	}
	auto g = std::make_unique<replayghost_t>();
	g->name = name;
	std::memcpy(g->digest, h.digest, 16);
	g->format = h.preamble.format;
	g->sizes = DemoBufferSizes(g->format);
	// The list maps the recorded character numbers to loaded ones; the record owns it and frees it
	// with std::free.
	g->skins.reset(G_LoadDemoSkins(g->sizes, r, &g->numskins, true));
	if (!g->skins)
	{
		Notice("Ghost %s: Replay data has invalid skin list, cannot continue.\n", name);
		return nullptr;
	}
	SkipToPlayers(r, h);
	if (!r.ok() || r.peek() == DEMOMARKER)
	{
		Notice("Failed to add ghost %s: Replay is empty.\n", name);
		return nullptr;
	}
	r.skip(1); // the slot
	if (r.u8() & (0x01 | 0x08))
	{
		Notice("Failed to add ghost %s: Invalid player slot (spectator/bot)\n", name);
		return nullptr;
	}
	char playername[MAXPLAYERNAME + 1] = {};
	// A name field wider than MAXPLAYERNAME is cut, and its remaining bytes are passed so that the
	// next field lines up.
	r.fixedtext(playername, std::min<std::size_t>(g->sizes.player_name, MAXPLAYERNAME));
	if (g->sizes.player_name > MAXPLAYERNAME)
		r.skip(g->sizes.player_name - MAXPLAYERNAME);
	r.skip(32); // availabilities
	const uint8_t character = r.u8();
	r.skip(1); // the last disguise
	char colorname[64] = {};
	r.fixedtext(colorname, std::min<std::size_t>(g->sizes.color_name, sizeof colorname - 1));
	r.skip(g->sizes.skin_name + g->sizes.color_name + 4 + 2 + 4 + 1 + 2);
	// The end byte in the expected place confirms a single player record read with the right field
	// widths.
	if (r.u8() != DW_END || !r.ok())
	{
		Notice("Failed to add ghost %s: Invalid player slot (bad terminator)\n", name);
		return nullptr;
	}
	if (r.peek() == DEMOMARKER || r.peek() < 0)
	{
		Notice("Failed to add ghost %s: Replay is empty.\n", name);
		return nullptr;
	}
	// The whole file is copied, so pos counts from the file's start and the caller may free its
	// buffer.
	g->data.assign(data, data + size);
	g->pos = r.pos();
	// Must come before Dress, which writes to the spawned object.
	PlaceAtStart(*g);
	Dress(*g, character, colorname);
	CONS_Printf("Added ghost %s from %s\n", playername, name.c_str());
	return g;
}

} // namespace

void G_AddGhost(void *buffer, std::size_t size, const char *name)
{
	const std::string label = name ? name : "";
	if (auto g = LoadGhost(static_cast<const uint8_t *>(buffer), buffer ? size : 0, label))
		ghosts.insert(ghosts.begin(), std::move(g));
	// Freed whether or not the ghost was accepted, since the buffer was taken over and an accepted
	// ghost has its own copy.
	Z_Free(buffer);
}

void G_GhostTicker()
{
	// Finished ghosts stay in the list until it is freed or reset, so their records are skipped
	// here.
	for (const std::unique_ptr<replayghost_t> &g : ghosts)
		if (!g->done)
			TickGhost(*g);
}

// For use while the level's objects still exist, as the references are given back; G_ResetGhosts
// serves when they are gone.
void G_FreeGhosts()
{
	for (const std::unique_ptr<replayghost_t> &g : ghosts)
		Release(*g);
	ghosts.clear();
}

void G_ForEachGhostObject(void (*visit)(mobj_t *mo, void *context), void *context)
{
	for (const std::unique_ptr<replayghost_t> &g : ghosts)
		if (g->mo && !P_MobjWasRemoved(g->mo))
			visit(g->mo, context);
}

void G_ResetGhosts()
{
	// The level's objects are gone already: the references are dropped, not released.
	for (const std::unique_ptr<replayghost_t> &g : ghosts)
		g->mo = g->follow = nullptr;
	ghosts.clear();
}

// Also gives null for a replay without ghost data, or whose first player is not in slot 0 or has
// the spectator or bot bit set.
staffbrief_t *G_GetStaffGhostBrief(const uint8_t *data, std::size_t size)
{
	DemoReader r(data, size);
	ghostheader_t h;
	if (G_ReadDemoPreamble(r, h.preamble) != demopreamble_status_t::ok)
		return nullptr;
	const demobuffersizes_t sizes = DemoBufferSizes(h.preamble.format);
	ReadUpToCharacters(r, h);
	if (!(h.map.flags & DF_GHOST))
		return nullptr;
	// Passes the character list without loading it: with 16-character names each entry takes 22
	// bytes, and 32 bytes follow the list.
	r.skip(static_cast<std::size_t>(r.u8()) * (sizes.skin_name + 6) + 32);
	SkipToPlayers(r, h);
	const uint8_t slot = r.u8();
	const uint8_t flags = r.u8();
	if (!r.ok() || slot != 0 || (flags & (0x01 | 0x08)))
		return nullptr;
	char name[MAXPLAYERNAME + 1] = {};
	r.fixedtext(name, std::min<std::size_t>(sizes.player_name, MAXPLAYERNAME));
	if (!r.ok())
		return nullptr;
	// Allocated after the last check, so the null returns have nothing to free.
	auto *brief = static_cast<staffbrief_t *>(Z_Calloc(sizeof(staffbrief_t), ZT_STATIC, nullptr));
	brief->time = h.time;
	brief->lap = h.lap;
	std::snprintf(brief->name, sizeof brief->name, "%s", name);
	return brief;
}
