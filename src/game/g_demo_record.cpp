// Replay recording: the header, the per-tic records, the end marker with the
// standings, and saving the file.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "console/console.h"
#include "console/cv_netvars.h"
#include "console/cvar_table.h"
#include "core/md5.h"
#include "core/z_zone.h"
#include "core/m_misc.h"
#include "game/d_main.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "game/g_input.h"
#include "game/m_cond.h"
#include "info/info_colors.h"
#include "info/info_followers.h"
#include "info/info_gametypes.h"
#include "kart/k_follower.h"
#include "lua/lua_script.h"
#include "info/info.h"
#include "math/m_random.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "world/p_setup.h"

// Builds a replay in one memory block and saves it as a file. G_RecordDemo allocates the block and
// G_BeginRecording writes the header. After that, each tic appends extra data, player commands and
// ghost tics as differences from the last values written. Bounded writers stop at demobuf.end, and
// the reserve behind it is kept for the end marker, the standings and the closing byte. G_SaveDemo
// fills in title and digest, writes the file and frees the block. A null demobuf.p means nothing
// is being written, and the writers return at once.
savebuffer_t demobuf;
char demoname[256];
// Request for the synced random seeds: 0 asks for nothing, 1 writes them with the next extra data,
// 2 waits until rngtimer has run out.
uint8_t demo_writerng;

namespace
{

constexpr uint32_t NOTIME = 0xFFFFFFFF;

// What the ghost writer last wrote of each player.
struct ghostwriter_t
{
	// Must follow the reader's arithmetic step by step, since the next displacement is measured
	// from here and not from the object's true last place.
	fixed16_t x, y, z;          // the position as a reader rebuilds it
	fixed16_t momx, momy, momz; // per-tic displacement
	binangle_t angle;
	uint8_t frame, sprite2;
	uint16_t sprite;
	// True while the last ghost tic carried a follower. The next one then leaves out the spawn
	// data; a tic without a follower sets it back.
	bool followerspawned;
};

// Ghost extras waiting for the next ghost tic.
struct ghostext_t
{
	uint8_t flags;
	// color is the waiting value and lastcolor the one last written. The pair lets a change that
	// is undone before the next ghost tic cost nothing. scale and lastscale work the same way.
	uint8_t color, lastcolor;
	fixed16_t scale, lastscale;
	uint8_t skinid, kartspeed, kartweight;
	uint32_t charflags;
	int32_t itemtype, itemamount, health;
	// Counted references, set and dropped through P_SetTarget2, so a victim can still be read when
	// the ghost tic is written. Empty the list with ReleaseHits, not with clear() alone.
	std::vector<mobj_t *> hits;
};

ticcmd_t oldcmd[MAXPLAYERS];
ghostwriter_t oldghost[MAXPLAYERS];
ghostext_t ghostext[MAXPLAYERS];
uint8_t rngtimer;
// Places in the header that are filled in later: the time slots and the offset of the info area.
// Each is set to null once used, which makes a second fill-in do nothing.
uint8_t *demotime_p, *demoinfo_p;
uint8_t *ticstart;      // where the tic being written began
std::size_t infooffset; // just behind the end marker, once written
// Fixed when the header is written. G_SetDemoTime and the ghost writers test this copy, so they
// agree with the header even if the game state changes later.
uint16_t demoflags;

// Writes little-endian values up to a limit; a value that does not fit marks
// the writer full and nothing more is written.
class DemoWriter
{
public:
	DemoWriter(uint8_t *p, const uint8_t *limit) : p_(p), limit_(limit) {}
	uint8_t *pos() const { return p_; }
	bool full() const { return full_; }
	void fail() { full_ = true; }
	bool room(std::size_t n)
	{
		// The cast needs p_ at or before limit_; a negative distance would turn into a huge amount
		// of room. full_ stays set, so a small value after a large one that did not fit cannot
		// slip in and shift the layout.
		if (!full_ && static_cast<std::size_t>(limit_ - p_) < n)
			full_ = true;
		return !full_;
	}
	void bytes(const void *data, std::size_t n)
	{
		// A length of zero skips memcpy, which lets ztext pass a null text.
		if (room(n) && n)
		{
			std::memcpy(p_, data, n);
			p_ += n;
		}
	}
	void u8(uint8_t v) { bytes(&v, 1); }
	void u16(uint16_t v)
	{
		// Splitting by shifts gives the same file on any host byte order: 0x1234 becomes 34 12.
		const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
		bytes(b, 2);
	}
	void u32(uint32_t v)
	{
		const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
			static_cast<uint8_t>(v >> 24)};
		bytes(b, 4);
	}
	// At most width bytes of text, padded with zeros.
	void fixedtext(const char *text, std::size_t width)
	{
		if (!room(width))
			return;
		// Text that fills the whole width gets no closing zero, so a reader must go by the width.
		// "Bob" in a width of 16 is three letters and 13 zeros; null text is all zeros.
		const std::size_t length = text ? strnlen(text, width) : 0;
		if (length)
			std::memcpy(p_, text, length);
		std::memset(p_ + length, 0, width - length);
		p_ += width;
	}
	// Text ended by a zero byte, unless it is max characters long.
	void ztext(const char *text, std::size_t max)
	{
		// "MAP01" with a max of 64 takes six bytes. Text cut at max has no zero behind it, so a
		// reader has to use the same max.
		const std::size_t length = text ? strnlen(text, max) : 0;
		bytes(text, length);
		if (length < max)
			u8(0);
	}

private:
	uint8_t *p_;
	const uint8_t *limit_;
	bool full_ = false;
};

uint8_t *RealEnd()
{
	// The true end of the allocation. Tic records stop at demobuf.end, so the end marker still
	// fits after a recording has run full.
	return demobuf.end + DEMO_RESERVE;
}

// Ends the recording at the start of the tic being written, so the file stays whole.
void EndFullRecording()
{
	// ticstart is set by G_WriteDemoExtraData, so a ghost tic that does not fit also takes back
	// the extra data and commands written since then. Without this the replay would end in half a
	// tic.
	if (ticstart)
		demobuf.p = ticstart;
	CONS_Alert(ALERT_WARNING, "Replay buffer full; the recording ends here.\n");
	G_CheckDemoStatus();
}

// Runs body on a writer at the write position; commits what it wrote, or ends
// the recording when it did not fit.
template <typename Body>
bool WriteRecord(Body &&body)
{
	// The body works on its own writer, so demobuf.p moves only after the whole record fits. On
	// false the recording may already be saved and freed: callers must return without touching the
	// buffer, and should commit their "last written" state only on true.
	if (!demobuf.p)
		return false;
	DemoWriter w(demobuf.p, demobuf.end);
	body(w);
	if (w.full())
	{
		EndFullRecording();
		return false;
	}
	demobuf.p = w.pos();
	return true;
}

void PutU32At(uint8_t *p, uint32_t v)
{
	for (int i = 0; i < 4; i++)
		p[i] = static_cast<uint8_t>(v >> (8 * i));
}

const char *ColorName(uint16_t color)
{
	return color < MAXSKINCOLORS ? skincolors[color].name : "";
}

// The follower-colour choice list's text for the colour, searched from its end; entry 0 when absent.
const char *FollowerColorName(uint16_t color)
{
	int32_t count = 0;
	while (Followercolor_cons_t[count].name)
		count++;
	// With the same value listed twice, the later entry wins. The cast to 16 bits lets negative
	// list values match, as -1 equals 65535.
	for (int32_t i = count - 1; i >= 0; i--)
		if (static_cast<uint16_t>(Followercolor_cons_t[i].value) == color)
			return Followercolor_cons_t[i].name;
	return Followercolor_cons_t[0].name ? Followercolor_cons_t[0].name : "";
}

// The player's follower choice: at a level's start, when the recording begins,
// its object is not spawned yet, and a replay written then would lose it.
const char *FollowerName(const player_t &player)
{
	if (player.followerskin >= 0 && player.followerskin < numfollowers)
		return followers[player.followerskin].name;
	return "None";
}

// The slot's power level of the battle kind in a battle (gametype 1), else of the race kind.
uint16_t PowerLevel(int32_t slot)
{
	return clientpowerlevels[slot][gametype == 1 ? 1 : 0];
}

// The program's version and subversion, from its "major.minor" version text.
constexpr uint8_t VersionPart(const char *text, int part)
{
	// Skips one dot for each part: "2.13" gives 2 for part 0 and 13 for part 1. A missing part
	// gives 0, and a number above 255 wraps to eight bits.
	while (part > 0 && *text)
		if (*text++ == '.')
			part--;
	uint8_t value = 0;
	for (; *text >= '0' && *text <= '9'; text++)
		value = static_cast<uint8_t>(value * 10 + (*text - '0'));
	return value;
}
constexpr uint8_t VERSION = VersionPart(YRVO_VERSION_STRING, 0), SUBVERSION = VersionPart(YRVO_VERSION_STRING, 1);

void WriteSeeds(DemoWriter &w, bool current)
{
	for (randclass_t c = 0; c < PRNUMSYNCED; c++)
		w.u32(current ? P_GetRandSeed(c) : P_GetInitSeed(c));
}

void WriteAddonList(DemoWriter &w)
{
	uint8_t count = 0;
	// The count comes before the entries, so the list is walked twice with the same test. It stops
	// at 255 to fit its byte, and the second walk counts down so that it writes exactly as many
	// entries as announced.
	for (uint16_t i = mainwads + 1; i < numwadfiles; i++)
		if (wadfiles[i] && wadfiles[i]->gameplay && count < 255)
			count++;
	w.u8(count);
	for (uint16_t i = mainwads + 1; i < numwadfiles && count > 0; i++)
	{
		if (!wadfiles[i] || !wadfiles[i]->gameplay)
			continue;
		const std::string &path = wadfiles[i]->filename;
		const std::size_t slash = path.find_last_of('/');
		// Only the file name is stored, as folders differ between machines: "addons/track.pk3"
		// becomes "track.pk3". The digest behind it identifies the contents.
		const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
		w.bytes(base.data(), std::min<std::size_t>(base.size(), 511));
		w.u8(0);
		w.bytes(wadfiles[i]->md5sum, 16);
		count--;
	}
}

void WriteSkinList(DemoWriter &w)
{
	w.u8(static_cast<uint8_t>(numskins));
	for (int32_t i = 0; i < numskins; i++)
	{
		w.fixedtext(skins[i].name, SKINNAMESIZE);
		w.u8(skins[i].kartspeed);
		w.u8(skins[i].kartweight);
		w.u32(skins[i].flags);
	}
	w.bytes(R_GetSkinAvailabilities(false, -1), 32);
}

void WritePlayerRecord(DemoWriter &w, int32_t slot)
{
	const player_t &player = players[slot];
	uint8_t flags = player.spectator ? 0x01 : 0;
	flags |= (player.pflags & PF_KICKSTARTACCEL) ? 0x02 : 0;
	flags |= (player.pflags & PF_SHRINKME) ? 0x04 : 0;
	flags |= player.bot ? 0x08 : 0;
	flags |= (player.pflags & PF_AUTOROULETTE) ? 0x10 : 0;
	flags |= (player.pflags & PF_AUTORING) ? 0x20 : 0;
	w.u8(static_cast<uint8_t>(slot));
	w.u8(flags);
	// Bit 0x08 in the flags announces these three bytes. Both must depend on player.bot, or every
	// later field of the record would be read from the wrong place.
	if (player.bot)
	{
		w.u8(player.botstate.difficulty);
		w.u8(player.botstate.diffincrease);
		w.u8(player.botstate.rival ? 1 : 0);
	}
	w.fixedtext(player_names[slot], g_buffer_sizes.player_name);
	w.bytes(player.availabilities, 32);
	w.u8(static_cast<uint8_t>(player.skin));
	w.u8(player.lastfakeskin);
	w.fixedtext(ColorName(player.dye), g_buffer_sizes.color_name);
	w.fixedtext(FollowerName(player), g_buffer_sizes.skin_name);
	w.fixedtext(FollowerColorName(player.followercolor), g_buffer_sizes.color_name);
	w.u32(player.score);
	w.u16(PowerLevel(slot));
	w.u32(static_cast<uint32_t>(player.followitem));
	w.u8(player.lives);
	w.u16(static_cast<uint16_t>(player.totalring));
}

uint16_t RecordingFlags()
{
	uint16_t flags;
	if (multiplayer)
		flags = DF_MULTIPLAYER | DF_GHOST | (netgame ? 0 : DF_SPLITSCREEN) | DF_LUAVARS;
	else
		flags = (modeattacking & DF_ATTACKMASK) | DF_GHOST;
	if (encoremode)
		flags |= DF_ENCORE;
	if (grandprixinfo.gp)
		flags |= DF_GRANDPRIX;
	return flags;
}

void BuildTitle()
{
	char *maptitle = G_BuildMapTitle(gamemap);
	const char *second = modeattacking ? "Record Attack" : cv_servername.string ? cv_servername.string : "";
	std::snprintf(demo.title, sizeof demo.title, "%s - %.63s", maptitle ? maptitle : "", second);
	Z_Free(maptitle);
}

void WriteHeader(DemoWriter &w)
{
	w.bytes(DEMOMAGIC, sizeof DEMOMAGIC);
	w.u8(VERSION);
	w.u8(SUBVERSION);
	w.u16(DEMOFORMAT);
	// Title and digest are left as zeros here because neither is final. G_SaveDemo writes them at
	// fixed offsets, so the fields before them must keep their sizes.
	w.fixedtext(nullptr, 64); // title
	w.fixedtext(nullptr, 16); // body digest
	w.bytes("PLAY", 4);
	w.ztext(G_BuildMapName(gamemap), 64);
	w.bytes(mapmd5, 16);
	w.u16(demoflags);
	w.ztext(gametypes[gametype] ? gametypes[gametype]->name : "", 32);
	w.u8(numlaps);
	WriteAddonList(w);
	WriteSkinList(w);
	// Remembered even when neither slot follows; G_SetDemoTime checks the same flags and then
	// writes nothing. With both flags the time comes first and the lap four bytes later.
	demotime_p = w.pos();
	if (demoflags & DF_TIMEATTACK)
		w.u32(NOTIME);
	if (demoflags & DF_BESTLAP)
		w.u32(NOTIME);
	WriteSeeds(w, false);
	demoinfo_p = w.pos();
	// Placeholder for the offset of the info area, which is known only when the end marker is
	// written.
	w.u32(0);
	// CV_SaveVars moves a raw pointer, so a new writer takes over from where it stopped. A new
	// writer starts out not full, which is why an earlier failure has to be tested first.
	if (uint8_t *p = w.pos(); !w.full() && CV_SaveVars(&p, demobuf.end, true))
		w = DemoWriter(p, demobuf.end);
	else
		w.fail();
	if (demoflags & DF_GRANDPRIX)
	{
		w.u8(grandprixinfo.gamespeed);
		w.u8(grandprixinfo.masterbots ? 1 : 0);
		w.u8(grandprixinfo.eventmode);
		w.u32(grandprixinfo.catcherdamage);
	}
	w.u32(MAXUNLOCKABLES);
	for (uint16_t i = 0; i < MAXUNLOCKABLES; i++)
		w.u8(gamedata && gamedata->unlocked[i] ? 1 : 0);
	w.u8(mapmusrng);
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		if (playeringame[slot])
			WritePlayerRecord(w, slot);
	w.u8(DW_END);
}

void ResetWriterState()
{
	std::fill(std::begin(oldcmd), std::end(oldcmd), ticcmd_t{});
	std::fill(std::begin(oldghost), std::end(oldghost), ghostwriter_t{});
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		for (mobj_t *hit : ghostext[slot].hits)
			P_SetTarget2<mobj_t>(&hit, nullptr);
		ghostext_t &ext = ghostext[slot];
		ext = ghostext_t{};
		// Scale starts as already written at FRACUNIT, and the skin stats below start at the
		// player's present values, so the first ghost tic carries them only if they have changed
		// by then.
		ext.scale = ext.lastscale = FRACUNIT;
		const player_t &player = players[slot];
		ext.skinid = static_cast<uint8_t>(player.skin);
		ext.kartspeed = player.kartspeed;
		ext.kartweight = player.kartweight;
		ext.charflags = player.charflags;
		if (const mobj_t *mo = player.mo)
		{
			oldghost[slot].x = mo->x;
			oldghost[slot].y = mo->y;
			oldghost[slot].z = mo->z;
			oldghost[slot].angle = mo->angle;
			if (mo->eflags & MFE_VERTICALFLIP)
				ext.flags |= EZT_FLIP;
		}
	}
	rngtimer = 0;
	demo_writerng = 0;
}

bool GhostsRecorded()
{
	return demobuf.p && (demoflags & DF_GHOST);
}

void FreeBuffer()
{
	std::free(demobuf.buffer);
	demobuf = savebuffer_t{};
	// These point into the block just freed. Clearing them, together with demobuf.p, makes later
	// calls to the time, marker and tic functions return early.
	demotime_p = demoinfo_p = ticstart = nullptr;
	infooffset = 0;
	demo.recording = false;
	demo.named = false;
}

} // namespace

const demobuffersizes_t g_buffer_sizes = DemoBufferSizes(DEMOFORMAT);

demobuffersizes_t DemoBufferSizes(uint16_t format)
{
	// Formats up to 9 use 16 bytes for each kind of name. The writer takes the sizes of DEMOFORMAT
	// through g_buffer_sizes.
	if (format <= 9)
		return {16, 16, 16};
	return {MAXPLAYERNAME, SKINNAMESIZE, 32};
}

void G_RecordDemo(const char *name)
{
	// A running recording is finished first, while demoname and the buffer still belong to it.
	if (demo.recording)
		G_CheckDemoStatus();
	std::snprintf(demoname, sizeof demoname, "%s.lmp", name);
	// The setting counts mebibytes, with at least one: a value of 2 allocates 2097152 bytes, of
	// which DEMO_RESERVE is held back from the tic records.
	const std::size_t size = static_cast<std::size_t>(std::max(cv_netdemosize.value, 1)) * 1048576;
	FreeBuffer();
	demobuf.buffer = static_cast<uint8_t *>(std::calloc(size, 1));
	demobuf.size = size - DEMO_RESERVE;
	demobuf.end = demobuf.buffer + demobuf.size;
	// Stays null until G_BeginRecording has written a header, so tics that run before then are not
	// recorded.
	demobuf.p = nullptr;
	demo.recording = true;
}

void G_BeginRecording()
{
	// A set write position means the header is already there, so a second call cannot overwrite a
	// running recording.
	if (!demobuf.buffer || demobuf.p)
		return;
	demoflags = RecordingFlags();
	BuildTitle();
	DemoWriter w(demobuf.buffer, demobuf.end);
	WriteHeader(w);
	if (w.full())
	{
		CONS_Alert(ALERT_ERROR, "Replay header does not fit in \"netdemo_size\"; not recording.\n");
		G_ResetDemoRecording();
		return;
	}
	demobuf.p = w.pos();
	if (demoflags & DF_LUAVARS)
		LUA_Archive(&demobuf, false);
	if (demobuf.failed)
	{
		CONS_Alert(ALERT_ERROR, "Replay script data does not fit in \"netdemo_size\"; not recording.\n");
		G_ResetDemoRecording();
		return;
	}
	ResetWriterState();
}

void G_WriteDemoExtraData()
{
	if (!demobuf.p)
		return;
	// Marks the point to fall back to if anything in this tic does not fit, so this function has
	// to run before the tic's commands and ghosts are written.
	ticstart = demobuf.p;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		const uint8_t flags = demo_extradata[slot];
		if (!flags)
			continue;
		const player_t &player = players[slot];
		const bool written = WriteRecord([&](DemoWriter &w) {
			w.u8(static_cast<uint8_t>(slot));
			w.u8(flags);
			if (flags & DXD_JOINDATA)
			{
				w.bytes(player.availabilities, 32);
				w.u8(player.bot ? 1 : 0);
				if (player.bot)
				{
					w.u8(player.botstate.difficulty);
					w.u8(player.botstate.diffincrease);
					w.u8(player.botstate.rival ? 1 : 0);
				}
			}
			// 3 is a slot no longer in the game, 2 a spectator who has not asked to join, and 1 a
			// player or a spectator waiting to join.
			if (flags & DXD_PLAYSTATE)
				w.u8(!playeringame[slot] ? 3 : (player.spectator && !(player.pflags & PF_WANTSTOJOIN)) ? 2 : 1);
			if (flags & DXD_SKIN)
				w.u8(static_cast<uint8_t>(player.skin));
			if (flags & DXD_COLOR)
				w.fixedtext(ColorName(player.dye), g_buffer_sizes.color_name);
			if (flags & DXD_NAME)
				w.fixedtext(player_names[slot], g_buffer_sizes.player_name);
			if (flags & DXD_FOLLOWER)
			{
				w.fixedtext(FollowerName(player), g_buffer_sizes.skin_name);
				w.fixedtext(FollowerColorName(player.followercolor), g_buffer_sizes.color_name);
			}
			if (flags & DXD_WEAPONPREF)
			{
				uint8_t prefs = 0, *at = &prefs;
				// WeaponPref_Save takes the address of a write pointer. It gets a local byte, so
				// the value still goes through the bounded writer.
				WeaponPref_Save(&at, slot);
				w.u8(prefs);
			}
		});
		if (!written)
			return;
		// Set before the test below, so a change of play state has the seeds in the same tic's
		// extra data.
		if (flags & DXD_PLAYSTATE)
			demo_writerng = 1;
		demo_extradata[slot] = 0;
	}
	// Forces the seeds once every 256 tics, at level times 128, 384, 640 and so on.
	if ((leveltime & 0xFF) == 128)
		demo_writerng = 1;
	if (rngtimer > 0)
		rngtimer--;
	// Writing sets the timer to 16 and each call takes one off, so requests of kind 2 are served
	// at most every sixteenth call. Kind 1 ignores the timer.
	if (demo_writerng == 1 || (demo_writerng == 2 && rngtimer == 0))
	{
		if (!WriteRecord([](DemoWriter &w) {
				w.u8(DW_RNG);
				WriteSeeds(w, true);
			}))
			return;
		demo_writerng = 0;
		rngtimer = 16;
	}
	WriteRecord([](DemoWriter &w) { w.u8(DW_END); });
}

void G_WriteDemoTiccmd(const ticcmd_t *cmd, int32_t playernum)
{
	if (!demobuf.p || playernum < 0 || playernum >= MAXPLAYERS)
		return;
	ticcmd_t &old = oldcmd[playernum];
	// Changes go into a copy, which becomes the new base only when the record was committed.
	ticcmd_t next = old;
	const bool written = WriteRecord([&](DemoWriter &w) {
		uint16_t ziptic = 0;
		uint8_t botziptic = 0;
		uint8_t scratch[32];
		// The mask stands before the fields but is known only after all comparisons, so the fields
		// are collected here first. Eight fields of at most two bytes need 16 of the 32.
		DemoWriter fields(scratch, scratch + sizeof scratch);
		// By value: the command record is packed, so its 16-bit fields may be unaligned.
		auto field = [&](auto oldvalue, auto value, uint16_t bit) {
			if (oldvalue == value)
				return;
			ziptic |= bit;
			if constexpr (sizeof value == 1)
				fields.u8(static_cast<uint8_t>(value));
			else
				fields.u16(static_cast<uint16_t>(value));
		};
		field(next.forwardmove, cmd->forwardmove, ZT_FWD);
		field(next.turning, cmd->turning, ZT_TURNING);
		field(next.angle, cmd->angle, ZT_ANGLE);
		field(next.throwdir, cmd->throwdir, ZT_THROWDIR);
		field(next.buttons, cmd->buttons, ZT_BUTTONS);
		field(next.aiming, cmd->aiming, ZT_AIMING);
		field(next.latency, cmd->latency, ZT_LATENCY);
		field(next.flags, cmd->flags, ZT_FLAGS);
		next.forwardmove = cmd->forwardmove;
		next.turning = cmd->turning;
		next.angle = cmd->angle;
		next.throwdir = cmd->throwdir;
		next.buttons = cmd->buttons;
		next.aiming = cmd->aiming;
		next.latency = cmd->latency;
		next.flags = cmd->flags;
		uint8_t botscratch[3];
		DemoWriter botfields(botscratch, botscratch + sizeof botscratch);
		if (cmd->flags & TCF_BOT)
		{
			// Set for each bot command, changed or not, so an unchanged one takes four bytes, two
			// empty-looking masks, against two bytes for a human player.
			ziptic |= ZT_BOT;
			auto botfield = [&](auto &oldvalue, auto value, uint8_t bit) {
				if (oldvalue == value)
					return;
				oldvalue = value;
				botziptic |= bit;
				botfields.u8(static_cast<uint8_t>(value));
			};
			botfield(next.botturnstep, cmd->botturnstep, ZT_BOT_TURN);
			botfield(next.botspindashstep, cmd->botspindashstep, ZT_BOT_SPINDASH);
			botfield(next.botitemstep, cmd->botitemstep, ZT_BOT_ITEM);
		}
		w.u16(ziptic);
		w.bytes(scratch, static_cast<std::size_t>(fields.pos() - scratch));
		if (ziptic & ZT_BOT)
		{
			w.u16(botziptic);
			w.bytes(botscratch, static_cast<std::size_t>(botfields.pos() - botscratch));
		}
	});
	if (written)
		old = next;
}

void G_WriteDemoTic()
{
	if (!demobuf.p)
		return;
	G_WriteDemoExtraData();
	// Commands carry no slot number; their order is all that tells whose they are. The set of
	// slots in the game must therefore match what the header and the play-state records have told
	// the reader. The loop also stops when a command has ended the recording.
	for (int32_t slot = 0; slot < MAXPLAYERS && demobuf.p; slot++)
		if (playeringame[slot])
			G_WriteDemoTiccmd(&players[slot].cmd, slot);
}

void G_WriteAllGhostTics()
{
	if (!GhostsRecorded())
		return;
	uint32_t counter = leveltime;
	const int32_t quality = std::max(cv_netdemosyncquality.value, 1);
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		if (!playeringame[slot] || players[slot].spectator || !players[slot].mo)
			continue;
		// Spreads players over tics. With a quality of 4 and level time 10, the first three
		// players count 11, 12 and 13, so only the second is written. Slots skipped above do not
		// count. Outside multiplayer each player is written on each call.
		counter++;
		if (multiplayer && counter % static_cast<uint32_t>(quality) != 0)
			continue;
		if (!WriteRecord([&](DemoWriter &w) { w.u8(static_cast<uint8_t>(slot)); }))
			return;
		// This may end the recording and free the buffer, hence the test behind it.
		G_WriteGhostTic(players[slot].mo, slot);
		if (!demobuf.p)
			return;
	}
	WriteRecord([](DemoWriter &w) { w.u8(DW_END); });
}

namespace
{

bool FarApart(fixed16_t a, fixed16_t b)
{
	// Widened to 64 bits because two 32-bit coordinates can differ by more than 32 bits hold. It
	// also keeps the 32-bit subtractions in WriteGhostPosition from overflowing.
	return std::llabs(static_cast<int64_t>(a) - b) > 0xFFFF00;
}

void WriteGhostPosition(DemoWriter &w, uint8_t &ziptic, const mobj_t *ghost, ghostwriter_t &g)
{
	const uint8_t low = leveltime & 0xFF;
	if (FarApart(ghost->x, g.x) || FarApart(ghost->y, g.y) || FarApart(ghost->z, g.z) ||
		(low >= 1 && low <= cv_netdemosyncquality.value))
	{
		ziptic |= GZT_XYZ;
		w.u32(static_cast<uint32_t>(ghost->x));
		w.u32(static_cast<uint32_t>(ghost->y));
		w.u32(static_cast<uint32_t>(ghost->z));
		// The displacement is left alone here, just as G_ReadGhostPosition leaves it. Changing it
		// on one side only would make the next tic without GZT_MOMXY or GZT_MOMZ drift.
		g.x = ghost->x;
		g.y = ghost->y;
		g.z = ghost->z;
		return;
	}
	const fixed16_t momx = ghost->x - g.x, momy = ghost->y - g.y, momz = ghost->z - g.z;
	if (momx != g.momx || momy != g.momy)
	{
		ziptic |= GZT_MOMXY;
		w.u32(static_cast<uint32_t>(momx));
		w.u32(static_cast<uint32_t>(momy));
		g.momx = momx;
		g.momy = momy;
	}
	if (momz != g.momz)
	{
		ziptic |= GZT_MOMZ;
		w.u32(static_cast<uint32_t>(momz));
		g.momz = momz;
	}
	// An omitted displacement is repeated by the reader. If x was 100 with a displacement of 8 and
	// is now 108, nothing is written and both sides still reach 108.
	g.x += g.momx;
	g.y += g.momy;
	g.z += g.momz;
}

void NoteChangedStats(const player_t &player, const mobj_t *ghost, ghostext_t &ext)
{
	if (player.itemtype != ext.itemtype || player.itemamount != ext.itemamount || ghost->health != ext.health)
	{
		ext.flags |= EZT_ITEMDATA;
		ext.itemtype = player.itemtype;
		ext.itemamount = player.itemamount;
		ext.health = ghost->health;
	}
	const uint8_t skinid = static_cast<uint8_t>(player.skin);
	if (skinid != ext.skinid || player.kartspeed != ext.kartspeed || player.kartweight != ext.kartweight ||
		player.charflags != ext.charflags)
	{
		ext.flags |= EZT_STATDATA;
		ext.skinid = skinid;
		ext.kartspeed = player.kartspeed;
		ext.kartweight = player.kartweight;
		ext.charflags = player.charflags;
	}
}

void WriteGhostExtras(DemoWriter &w, const ghostext_t &ext, uint8_t flags, uint16_t sprite)
{
	// The flag byte decides which blocks follow, in this fixed order. EZT_FLIP has no data of its
	// own. The flags are passed separately because they can differ from ext.flags, as with the
	// sprite bit.
	w.u8(flags);
	if (flags & EZT_COLOR)
		w.u16(ext.color);
	if (flags & EZT_SCALE)
		w.u32(static_cast<uint32_t>(ext.scale));
	if (flags & EZT_HIT)
	{
		// Each hit takes 22 bytes: type 4, health 2, place 12 and angle 4.
		w.u16(static_cast<uint16_t>(ext.hits.size()));
		for (const mobj_t *hit : ext.hits)
		{
			w.u32(static_cast<uint32_t>(hit->type));
			w.u16(static_cast<uint16_t>(hit->health));
			w.u32(static_cast<uint32_t>(hit->x));
			w.u32(static_cast<uint32_t>(hit->y));
			w.u32(static_cast<uint32_t>(hit->z));
			w.u32(hit->angle);
		}
	}
	if (flags & EZT_SPRITE)
		w.u16(sprite);
	if (flags & EZT_ITEMDATA)
	{
		w.u8(static_cast<uint8_t>(ext.itemtype));
		w.u8(static_cast<uint8_t>(ext.itemamount));
		w.u32(static_cast<uint32_t>(ext.health));
	}
	if (flags & EZT_STATDATA)
	{
		w.u8(ext.skinid);
		w.u8(ext.kartspeed);
		w.u8(ext.kartweight);
		w.u32(ext.charflags);
	}
}

constexpr uint32_t RF_DONTDRAW = 0xF00000;

bool FollowerShown(const mobj_t *follow)
{
	// A follower counts as hidden only when all the bits of the mask are set; with 0x300000 it is
	// still recorded.
	return follow && follow->sprite != 0 && (follow->renderflags & RF_DONTDRAW) != RF_DONTDRAW;
}

void WriteFollower(DemoWriter &w, const mobj_t *ghost, const mobj_t *follow, bool spawned)
{
	// The spawn flag is set on the first tic a follower appears, or appears again after being
	// hidden. Only then are its height and skin number written.
	uint8_t flags = spawned ? 0 : FZT_SPAWNED;
	if (follow->skin)
		flags |= FZT_SKIN;
	if (follow->flags2 & MF2_LINKDRAW)
		flags |= FZT_LINKDRAW;
	if (follow->colorized)
		flags |= FZT_COLORIZED;
	if (follow->scale != ghost->scale)
		flags |= FZT_SCALE;
	const uint8_t skinnum = follow->skin ? static_cast<uint8_t>(follow->skin - skins) : 0;
	w.u8(flags);
	if (flags & FZT_SPAWNED)
	{
		w.u16(static_cast<uint16_t>(follow->height >> FRACBITS));
		if (flags & FZT_SKIN)
			w.u8(skinnum);
	}
	if (flags & FZT_SCALE)
		w.u32(static_cast<uint32_t>(follow->scale));
	// Stored relative to the ghost, so a reader needs the ghost's place of the same tic first.
	w.u32(static_cast<uint32_t>(follow->x - ghost->x));
	w.u32(static_cast<uint32_t>(follow->y - ghost->y));
	w.u32(static_cast<uint32_t>(follow->z - ghost->z));
	if (flags & FZT_SKIN)
		w.u8(follow->sprite2);
	w.u16(static_cast<uint16_t>(follow->sprite));
	w.u8(static_cast<uint8_t>(follow->frame));
	w.u16(follow->color);
}

void ReleaseHits(ghostext_t &ext)
{
	for (mobj_t *&hit : ext.hits)
		P_SetTarget2<mobj_t>(&hit, nullptr);
	ext.hits.clear();
}

} // namespace

void G_WriteGhostTic(mobj_t *ghost, int32_t playernum)
{
	if (!GhostsRecorded() || !ghost || playernum < 0 || playernum >= MAXPLAYERS)
		return;
	// A local copy, stored back only after the record was committed.
	ghostwriter_t g = oldghost[playernum];
	ghostext_t &ext = ghostext[playernum];
	const player_t *player = ghost->player;
	uint8_t extflags = ext.flags;
	const bool written = WriteRecord([&](DemoWriter &w) {
		// Room for the flag byte, which is complete only after all parts have been compared. It is
		// filled in at the end, and only when the writer is not full, because otherwise this byte
		// may never have been reserved.
		uint8_t *flagp = w.pos();
		uint8_t ziptic = 0;
		w.u8(0);
		WriteGhostPosition(w, ziptic, ghost, g);
		if (player && (player->drawangle >> 24) != g.angle)
		{
			ziptic |= GZT_ANGLE;
			g.angle = player->drawangle >> 24;
			w.u8(static_cast<uint8_t>(g.angle));
		}
		if (static_cast<uint8_t>(ghost->frame) != g.frame)
		{
			ziptic |= GZT_FRAME;
			g.frame = static_cast<uint8_t>(ghost->frame);
			w.u8(g.frame);
		}
		if (ghost->sprite == SPR_PLAY && ghost->sprite2 != g.sprite2)
		{
			ziptic |= GZT_SPR2;
			g.sprite2 = ghost->sprite2;
			w.u8(g.sprite2);
		}
		if (static_cast<uint16_t>(ghost->sprite) != g.sprite)
		{
			extflags |= EZT_SPRITE;
			g.sprite = static_cast<uint16_t>(ghost->sprite);
		}
		if (player)
			NoteChangedStats(*player, ghost, ext);
		// extflags was copied before NoteChangedStats ran, so its new bits have to be merged in.
		extflags |= ext.flags & (EZT_ITEMDATA | EZT_STATDATA);
		if (ext.color == ext.lastcolor)
			extflags &= ~EZT_COLOR;
		if (ext.scale == ext.lastscale)
			extflags &= ~EZT_SCALE;
		if (extflags)
		{
			ziptic |= GZT_EXTRA;
			WriteGhostExtras(w, ext, extflags, g.sprite);
		}
		const mobj_t *follow = player ? player->followmobj : nullptr;
		if (FollowerShown(follow))
		{
			ziptic |= GZT_FOLLOW;
			WriteFollower(w, ghost, follow, g.followerspawned);
			g.followerspawned = true;
		}
		else
			g.followerspawned = false;
		if (!w.full())
			*flagp = ziptic;
	});
	if (!written)
		return;
	// The state moves on only now. Extras gathered during tics in which this player had no turn
	// stayed in ext until this point and are cleared together.
	oldghost[playernum] = g;
	if (extflags & EZT_COLOR)
		ext.lastcolor = ext.color;
	if (extflags & EZT_SCALE)
		ext.lastscale = ext.scale;
	ReleaseHits(ext);
	ext.flags = 0;
}

void G_GhostAddFlip(int32_t playernum)
{
	if (GhostsRecorded() && playernum >= 0 && playernum < MAXPLAYERS)
		ghostext[playernum].flags |= EZT_FLIP;
}

void G_GhostAddColor(int32_t playernum, uint8_t code)
{
	if (!GhostsRecorded() || playernum < 0 || playernum >= MAXPLAYERS)
		return;
	ghostext_t &ext = ghostext[playernum];
	// Going back to the last written colour cancels the waiting change: after 5 was written, 7 and
	// then 5 again records nothing.
	if (code == ext.lastcolor)
	{
		ext.flags &= ~EZT_COLOR;
		return;
	}
	ext.flags |= EZT_COLOR;
	ext.color = code;
}

void G_GhostAddScale(int32_t playernum, int32_t scale)
{
	if (!GhostsRecorded() || playernum < 0 || playernum >= MAXPLAYERS)
		return;
	ghostext_t &ext = ghostext[playernum];
	if (scale == ext.lastscale)
	{
		ext.flags &= ~EZT_SCALE;
		return;
	}
	ext.flags |= EZT_SCALE;
	ext.scale = scale;
}

void G_GhostAddHit(int32_t playernum, mobj_t *victim)
{
	if (!GhostsRecorded() || playernum < 0 || playernum >= MAXPLAYERS || !victim)
		return;
	ghostext_t &ext = ghostext[playernum];
	ext.flags |= EZT_HIT;
	// The new entry starts as null so that P_SetTarget2 finds no old target to release.
	ext.hits.push_back(nullptr);
	P_SetTarget2(&ext.hits.back(), victim);
}

uint8_t G_GhostPendingExtras(int32_t playernum)
{
	return playernum >= 0 && playernum < MAXPLAYERS ? ghostext[playernum].flags : 0;
}

void G_SetDemoTime(uint32_t time, uint32_t lap)
{
	if (!demo.recording || !demotime_p)
		return;
	uint8_t *p = demotime_p;
	if (demoflags & DF_TIMEATTACK)
	{
		PutU32At(p, time);
		p += 4;
	}
	if (demoflags & DF_BESTLAP)
		PutU32At(p, lap);
	demotime_p = nullptr;
}

void yrvo::write_current_demo_end_marker()
{
	// Checked against the real end, as the marker may use the reserve.
	if (!demobuf.p || !demoinfo_p || demobuf.p >= RealEnd())
		return;
	*demobuf.p++ = DEMOMARKER;
	// With the marker at offset 5000 this is 5001, stored in the header as 89 13 00 00. It is also
	// where the digest stops.
	infooffset = static_cast<std::size_t>(demobuf.p - demobuf.buffer);
	PutU32At(demoinfo_p, static_cast<uint32_t>(infooffset));
	demoinfo_p = nullptr;
}

void yrvo::write_current_demo_standings(const StandingsJson &standings)
{
	if (!demobuf.p)
		return;
	nlohmann::json array = nlohmann::json::array();
	for (const StandingJson &s : standings.standings)
		array.push_back({{"ranking", s.ranking}, {"name", s.name}, {"demoskin", s.demoskin}, {"skincolor", s.skincolor},
			{"timeorscore", s.timeorscore}});
	const std::vector<uint8_t> bytes = nlohmann::json::to_ubjson(nlohmann::json{{"standings", array}}, false, false);
	// One byte stays free for the closing 0xFF of the info area.
	DemoWriter w(demobuf.p, RealEnd() - 1);
	// An entry of the info area: a kind byte, the length in four bytes, then the UBJSON data. The
	// end marker has to be written before this, or the entry would land among the tic records. If
	// it does not fit, demobuf.p has not moved and nothing of it remains.
	w.u8(1);
	w.u32(static_cast<uint32_t>(bytes.size()));
	w.bytes(bytes.data(), bytes.size());
	if (w.full())
	{
		CONS_Alert(ALERT_WARNING, "The standings do not fit in the replay; it is kept without them.\n");
		return;
	}
	demobuf.p = w.pos();
}

void G_ResetDemoRecording()
{
	// Hits still waiting hold references to objects, so they are dropped even though their ghost
	// tic will not be written.
	for (ghostext_t &ext : ghostext)
		ReleaseHits(ext);
	FreeBuffer();
	demoflags = 0;
}

void G_ClearDemoName()
{
	demoname[0] = '\0';
}

demo_hooks_t demo_hooks;

namespace
{
// The text entry's query: a text becomes the replay's title (64 characters at most); the title is given back.
const char *QueryDemoTitle(const char *replace)
{
	if (replace)
	{
		std::strncpy(demo.title, replace, sizeof demo.title - 1);
		demo.title[sizeof demo.title - 1] = '\0';
	}
	return demo.title;
}

void OpenTitleKeyboard()
{
	if (demo_hooks.open_keyboard)
		demo_hooks.open_keyboard(65, QueryDemoTitle);
}

// The first local player asks with "b" or "x" while no menu and no chat line is open.
bool KeepReplayPressed()
{
	// Without the hook there is no way to tell whether a menu or chat is open, so the keys are
	// ignored.
	if (!demo_hooks.menu_or_chat_open || demo_hooks.menu_or_chat_open())
		return false;
	return G_PlayerInputDown(0, gc_b, 0) || G_PlayerInputDown(0, gc_x, 0);
}
} // namespace

bool G_CheckDemoTitleEntry()
{
	if (!KeepReplayPressed())
		return false;
	demo.keeprequest = 1;
	OpenTitleKeyboard();
	return true;
}

namespace
{

// The title as a file-name part: lower-case letters and digits, other runs
// as one hyphen, none at either end.
std::string TitleFilePart(const char *title)
{
	std::string part;
	bool pendinghyphen = false;
	for (std::size_t i = 0; i < 127 && title[i]; i++)
	{
		const unsigned char c = static_cast<unsigned char>(title[i]);
		if (std::isalnum(c))
		{
			// A hyphen is added only when another letter or digit follows, so "Green Hills -
			// Bob's!" gives "green-hills-bob-s".
			if (pendinghyphen && !part.empty())
				part += '-';
			pendinghyphen = false;
			part += static_cast<char>(std::tolower(c));
		}
		else
			pendinghyphen = true;
	}
	return part;
}

constexpr std::size_t MAXDEMOSTEM = 124;

// Everything after the first hyphen of the file name becomes the part; a name
// without one gets a hyphen and the part. The folder is never changed.
void RenameByTitle(const std::string &part)
{
	std::string name = demoname;
	const std::size_t slash = name.find_last_of('/');
	const std::size_t filestart = slash == std::string::npos ? 0 : slash + 1;
	// The search starts behind the last slash, so a hyphen in a folder name does not count. With
	// the part "my-race", both "replays/rec-old.lmp" and "replays/rec.lmp" become
	// "replays/rec-my-race.lmp".
	std::size_t hyphen = name.find('-', filestart);
	std::string stem;
	if (hyphen == std::string::npos)
	{
		const std::size_t dot = name.rfind('.');
		stem = name.substr(0, dot == std::string::npos || dot < filestart ? name.size() : dot) + "-";
	}
	else
		stem = name.substr(0, hyphen + 1);
	// The limit includes the folder. When the folder and prefix already fill it, the old name
	// stays.
	if (stem.size() >= MAXDEMOSTEM)
		return;
	stem += part.substr(0, MAXDEMOSTEM - stem.size());
	std::snprintf(demoname, sizeof demoname, "%s.lmp", stem.c_str());
}

// The file's name as the player gives it to "playdemo": inside the home
// folder, the path from there.
const char *ShownName()
{
	const std::size_t home = std::strlen(yrvohome);
	// The slash test keeps a folder that merely begins with the same letters from matching: with
	// home "/h/u", the path "/h/u2/x.lmp" is shown in full.
	if (home && std::strncmp(demoname, yrvohome, home) == 0 && demoname[home] == '/')
		return demoname + home + 1;
	return demoname;
}

} // namespace

void G_SaveDemo()
{
	if (!demobuf.p)
	{
		G_ResetDemoRecording();
		return;
	}
	if (demoinfo_p)
		yrvo::write_current_demo_end_marker();
	if (demobuf.p < RealEnd())
		*demobuf.p++ = DW_END;
	// Cleared first, so that no bytes of a longer earlier title stay behind a shorter one.
	std::memset(demobuf.buffer + DEMO_TITLE_OFFSET, 0, 64);
	std::memcpy(demobuf.buffer + DEMO_TITLE_OFFSET, demo.title, strnlen(demo.title, 64));
	if (multiplayer && !demo.named)
	{
		const std::string part = TitleFilePart(demo.title);
		if (!part.empty())
			RenameByTitle(part);
		else if (!demo.title[0])
		{
			G_ResetDemoRecording();
			return;
		}
	}
	// infooffset is still 0 when no end marker could be placed, and the unsigned subtraction below
	// would then wrap to a huge length.
	if (infooffset < DEMO_BODY_OFFSET)
	{
		CONS_Alert(ALERT_WARNING, "Demo %s not saved\n", demoname);
		G_ResetDemoRecording();
		return;
	}
	// Runs after the time slots and the info offset have been filled in, as changing a covered
	// byte later would break the digest. The standings lie behind infooffset and are not covered.
	md5_buffer(reinterpret_cast<const char *>(demobuf.buffer + DEMO_BODY_OFFSET), infooffset - DEMO_BODY_OFFSET,
		demobuf.buffer + DEMO_MD5_OFFSET);
	const bool saved = FIL_WriteFile(demoname, demobuf.buffer, static_cast<std::size_t>(demobuf.p - demobuf.buffer));
	// Frees the buffer only after the file was written. demoname survives this, so the messages
	// below can still use it.
	G_ResetDemoRecording();
	if (modeattacking)
		return;
	if (!saved)
	{
		CONS_Alert(ALERT_WARNING, "Demo %s not saved\n", demoname);
		return;
	}
	CONS_Printf("Demo %s recorded\n", ShownName());
	if (gamedata && !gamedata->eversavedreplay)
	{
		gamedata->eversavedreplay = 1;
		gamedata->savesoon = 1;
	}
}
