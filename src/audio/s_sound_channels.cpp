// The sound-effect channels: which effect plays on which channel, how loud
// and where in the stereo field against the nearest local view.
#include <algorithm>
#include <array>
#include <bitset>
#include <cstdlib>
#include <vector>

#include "audio/s_sound.h"
#include "resources/sounds.h"
#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "console/m_argv.h"
#include "core/host_hooks.h"
#include "math/m_fixed.h"
#include "math/tables.h"
#include "net/d_clisrv.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "resources/r_skins.h"
#include "audio/i_sound.h"
#include "sdl/i_video.h"
#include "state/g_state.h"
#include "world/p_setup.h"
#include "world/r_defs.h"
#include "world/r_geometry.h"

// Points into pool and spans numofchannels entries. SetChannelsNum and S_ResetChannels change the
// three together, because the loops below rely on the count to stay inside the pool.
sfxchannel_t *channels = nullptr;
int32_t numofchannels = 0;
sfx_device_t s_device = S_AudioDevice();

namespace
{
// Bits of sfxinfo_t::flags. The three AWAY bits divide the distance in S_AdjustSoundParams and
// stack: X2 and X8 together make a sound count as 16 times nearer.
constexpr int32_t SF_TOTALLYSINGLE = 0x1, SF_NOMULTIPLESOUND = 0x2, SF_OUTSIDESOUND = 0x4, SF_X4AWAYSOUND = 0x8,
				  SF_X8AWAYSOUND = 0x10, SF_NOINTERRUPT = 0x20, SF_X2AWAYSOUND = 0x40;
// Past this distance a sound is dropped, below S_CLOSE_DIST it keeps its full volume, and between
// the two it falls off in a straight line.
constexpr fixed16_t S_CLIPPING_DIST = 1536 * FRACUNIT;
constexpr fixed16_t S_CLOSE_DIST = 160 * FRACUNIT;
// The most a sound leaves the centre: separation runs from about 33 (source straight to the left)
// to about 224 (straight to the right).
constexpr fixed16_t S_STEREO_SWING = 96 * FRACUNIT;
constexpr int32_t NORM_SEP = 128, NORM_PITCH = 128, NORM_PRIORITY = 64, CAPTION_TICS = 70;
// A bound on the pool: "snd_channels" takes any unsigned value.
constexpr int32_t MAX_CHANNELS = 256;
constexpr int32_t NUMNEWSOUNDS = 10;

std::vector<sfxchannel_t> pool;
// Ids of the effects S_StartSoundName added by name; 0 marks an unused slot.
std::array<int32_t, NUMNEWSOUNDS> newsounds{};
// The settings last passed on. S_UpdateSounds acts when a setting differs from its copy here, and
// -1 stands for nothing passed on yet.
int32_t actualsfxvolume = -1, actualdigmusicvolume = -1, actualmastervolume = -1;
// Rows already told as undecodable: the warning comes once per row.
std::bitset<NUMSFX> warned;

// One local screen's ears. The listener is the object that hears, the point is where it hears
// from; they part under a chase camera, and a view can have a point without a listener.
struct view_t
{
	const player_t *player = nullptr;
	const mobj_t *listener = nullptr;
	bool haspoint = false;
	fixed16_t x = 0, y = 0, z = 0;
	binangle_t angle = 0;
	bool awayview = false;
};

struct views_t
{
	std::array<view_t, NUMLOCALVIEWS> view;
	int32_t count = 0;
};

// Slot i belongs to displayplayers[i] and camera[i], so a bad player number leaves its slot empty
// and the others keep their places. r_splitscreen counts the extra views: 0 gives one view, 1
// gives two.
views_t BuildViews()
{
	views_t views;
	views.count = std::min<int32_t>(r_splitscreen, NUMLOCALVIEWS - 1) + 1;
	for (int32_t i = 0; i < views.count; i++)
	{
		const int32_t pnum = displayplayers[i];
		if (pnum < 0 || pnum >= MAXPLAYERS)
			continue;
		view_t &v = views.view[i];
		v.player = &players[pnum];
		v.awayview = v.player->awayviewtics != 0;
		// In an away view the ears sit on another object, which may be null; the view then has no
		// point. A chase camera does not count during an away view.
		v.listener = v.awayview ? v.player->awayviewmobj : v.player->mo;
		if (camera[i].chase && !v.awayview)
		{
			v.haspoint = true;
			v.x = camera[i].x, v.y = camera[i].y, v.z = camera[i].z, v.angle = camera[i].angle;
		}
		else if (v.listener)
		{
			v.haspoint = true;
			v.x = v.listener->x, v.y = v.listener->y, v.z = v.listener->z, v.angle = v.listener->angle;
		}
	}
	return views;
}

// Whether the origin is what a local view listens from, so that its sound is neither panned nor
// faded. A free camera rules its view out. Once the player is exiting, the sound is placed like
// others, except in an away view or, on updates, when the origin is no player.
bool IsSelfSound(const views_t &views, const void *origin, bool update)
{
	for (int32_t i = 0; i < views.count; i++)
	{
		const view_t &v = views.view[i];
		if (!origin || origin != v.listener || camera[i].freecam)
			continue;
		// Here the origin equals a listener that is not null, so it is a mobj_t and v.player is
		// set; the cast and the reads depend on that.
		const bool noplayer = update && !static_cast<const mobj_t *>(origin)->player;
		if (v.awayview || noplayer || !v.player->exiting)
			return true;
	}
	return false;
}

// The view nearest the origin in x and y among those with a listener; -1 when none has one.
int32_t NearestView(const views_t &views, const mobj_t *origin)
{
	int32_t best = -1;
	fixed16_t bestdist = 0;
	for (int32_t i = 0; i < views.count; i++)
	{
		const view_t &v = views.view[i];
		if (!v.listener || !v.haspoint)
			continue;
		const fixed16_t d = FixedHypot(origin->x - v.x, origin->y - v.y);
		if (best < 0 || d < bestdist)
			best = i, bestdist = d;
	}
	return best;
}

// The bgaudio bit of value 2 lets effects play on without focus; BGAudio_OnChange tests the same
// bit.
bool SoundGateOpen()
{
	return !sound_disabled && (!window_notinfocus || (cv_bgaudio.value & 2)) && !g_fast_forward;
}

// Has to hold before a number indexes S_sfx or warned.
bool ValidSfx(int32_t sfx)
{
	return sfx > sfx_None && sfx < NUMSFX;
}

// Clamped before narrowing: a row volume of 150 turns 255 into 382, which a bare cast would wrap
// to 126.
uint8_t DeviceVolume(const sfxinfo_t *row, int32_t volume)
{
	return static_cast<uint8_t>(std::clamp(S_GetSoundVolume(row, volume), 0, 255));
}

uint8_t DeviceSeparation(int32_t separation)
{
	return static_cast<uint8_t>(std::clamp(separation, 0, 255));
}

// The effect a character plays for this row; sfx_None when the replay may not show the skin.
int32_t SkinSound(const mobj_t *origin, int32_t sfx)
{
	const int32_t slot = S_sfx[sfx].skinsound;
	if (!origin || slot < 0 || slot >= NUMSKINSOUNDS)
		return sfx;
	int32_t skinnum = -1;
	// A player's current skin wins over the skin set on the object.
	if (origin->player)
		skinnum = origin->player->skin;
	else if (origin->skin)
		skinnum = static_cast<int32_t>(origin->skin - skins);
	if (skinnum < 0 || skinnum >= numskins)
		return sfx;
	// Unlike the plain row returned elsewhere, sfx_None makes StartSoundAtVolume play nothing at
	// all.
	if (!R_CanShowSkinInDemo(skinnum))
		return sfx_None;
	const int32_t replaced = skins[skinnum].soundsid[slot];
	return ValidSfx(replaced) ? replaced : sfx;
}

bool SkyCeilingAt(fixed16_t x, fixed16_t y)
{
	const subsector_t *ss = R_PointInSubsector(x, y);
	return ss && ss->sector && ss->sector->ceilingpic == skyflatnum;
}

// The distance from the listening point to the nearest sky ceiling, measured
// on a grid of 64 units out to 1024. The grid is walked in square rings from
// the point outward, so the walk ends once no farther ring can come closer.
fixed16_t MeasureOutsideDistance(fixed16_t x, fixed16_t y)
{
	if (!numsubsectors)
		return FixedDiv(1024 * FRACUNIT, mapobjectscale);
	if (SkyCeilingAt(x, y))
		return 0;
	constexpr int32_t span = 1024, step = 64;
	// Also the result when no sky is found. At map scale 1 it lies inside S_CLIPPING_DIST, so an
	// outside sound started at 255 still plays at 89: (1536 - 1024) * 15 / 86.
	int32_t best = 1024;
	const auto look = [&](int32_t gx, int32_t gy) {
		if (!SkyCeilingAt(x + gx * FRACUNIT, y + gy * FRACUNIT))
			return;
		const int32_t dx = std::abs(gx), dy = std::abs(gy);
		// The larger side plus half the smaller: 128 and 64 give 160. This is never below the
		// larger side, which the early end of the ring loop relies on.
		best = std::min(best, dx + dy - std::min(dx, dy) / 2);
	};
	// Every point of ring r is at least r away.
	for (int32_t r = step; r <= span && r < best; r += step)
	{
		// The rows take the corners and the columns leave them out, so each point is looked up
		// once: ring 64 has 6 + 2 points. Sky found only at a corner of ring 64 measures 96, and
		// the walk ends before ring 128.
		for (int32_t g = -r; g <= r; g += step)
			look(g, -r), look(g, r);
		for (int32_t g = -r + step; g < r; g += step)
			look(-r, g), look(r, g);
	}
	return FixedDiv(std::min(best, 32767) * FRACUNIT, mapobjectscale);
}

// The distances measured since the frame began, one for each listening
// point: every outside sound a view hears shares its view's walk.
struct outside_entry
{
	// The distance is stored already divided by the scale, so the scale is part of the key.
	fixed16_t x, y, scale, distance;
};
std::array<outside_entry, NUMLOCALVIEWS> outsidecache;
// Both the number of valid entries and the next slot to write; setting it to 0 empties the cache.
int32_t outsidecached = 0;

fixed16_t OutsideDistance(fixed16_t x, fixed16_t y)
{
	for (int32_t i = 0; i < outsidecached; i++)
	{
		const outside_entry &e = outsidecache[i];
		if (e.x == x && e.y == y && e.scale == mapobjectscale)
			return e.distance;
	}
	const fixed16_t distance = MeasureOutsideDistance(x, y);
	// With the cache full the index comes out as 0, so further points overwrite the first entry.
	outsidecache[outsidecached % NUMLOCALVIEWS] = {x, y, mapobjectscale, distance};
	outsidecached = std::min<int32_t>(outsidecached + 1, NUMLOCALVIEWS);
	return distance;
}

// The match is a plain function pointer and cannot capture, so the origin and row it compares
// travel as arguments. Stopping a channel moves no other, which keeps the walk valid.
void StopChannelsWhere(bool (*match)(const sfxchannel_t &, const void *, const sfxinfo_t *), const void *origin,
	const sfxinfo_t *row)
{
	for (int32_t cnum = 0; cnum < numofchannels; cnum++)
		if (channels[cnum].sfxinfo && match(channels[cnum], origin, row))
			S_StopChannel(cnum);
}

// The channel the effect takes, stopping what played there; -1 when refused.
int32_t ChooseChannel(const void *origin, sfxinfo_t *row)
{
	// Channels are tried in index order, and the first one that is free or settles the matter ends
	// the pass.
	for (int32_t cnum = 0; cnum < numofchannels; cnum++)
	{
		const sfxchannel_t &c = channels[cnum];
		if (!c.sfxinfo)
			return cnum;
		bool take = false;
		// The same effect already plays here. SF_NOMULTIPLESOUND refuses and singular restarts,
		// whatever the origin; otherwise only a sound of the same origin is replaced, or left
		// playing when it has SF_NOINTERRUPT.
		if (c.sfxinfo == row)
		{
			if (row->flags & SF_NOMULTIPLESOUND)
				return -1;
			if (row->singular == 1)
				take = true;
			else if (origin && c.origin == origin)
			{
				if (row->flags & SF_NOINTERRUPT)
					return -1;
				take = true;
			}
		}
		else if (origin && c.origin == origin && (c.sfxinfo->flags & SF_TOTALLYSINGLE) &&
			(row->flags & SF_TOTALLYSINGLE))
			take = true;
		if (take)
		{
			S_StopChannel(cnum);
			return cnum;
		}
	}
	// Reached only with every channel busy, so sfxinfo needs no null check. The first channel
	// whose priority is no higher gives way, not the least important one: against 100, 50 and 20,
	// a new 60 takes the second.
	for (int32_t cnum = 0; cnum < numofchannels; cnum++)
		if (channels[cnum].sfxinfo->priority <= row->priority)
		{
			S_StopChannel(cnum);
			return cnum;
		}
	return -1;
}

// Loads the data on first play and leaves it on the row for later plays. On false the row has no
// data and must not be started.
bool DecodeRow(int32_t sfx, sfxinfo_t *row)
{
	if (!row->data)
		row->data = s_device.getsfx(row);
	if (!row->data)
	{
		if (!warned.test(static_cast<std::size_t>(sfx)))
			CONS_Alert(ALERT_WARNING, "Tried to load invalid sfx_%s\n", row->name ? row->name : "");
		warned.set(static_cast<std::size_t>(sfx));
		return false;
	}
	row->usefulness = row->usefulness < 0 ? -1 : row->usefulness + 1;
	return true;
}

void StartSoundAtVolume(const mobj_t *origin, int32_t sfx, int32_t volume)
{
	// Kept on the channel for later updates; the start itself works from volume as given.
	int32_t base = volume;
	// 21845 is a third of FRACUNIT, so the divisor is the root of a third of the view count: 255
	// becomes about 312 for two views, 255 for three and 220 for four.
	if (origin && r_splitscreen)
		base = FixedDiv(volume * FRACUNIT, FixedSqrt((r_splitscreen + 1) * 21845)) / FRACUNIT;
	if (!SoundGateOpen() || !ValidSfx(sfx) || !s_device.started())
		return;
	const views_t views = BuildViews();
	// A placed sound needs a point to be heard from; one without an origin plays regardless.
	if (origin &&
		std::none_of(views.view.begin(), views.view.begin() + views.count, [](const view_t &v) { return v.haspoint; }))
		return;
	const bool self = IsSelfSound(views, origin, false);
	const int32_t effect = SkinSound(origin, sfx);
	if (effect == sfx_None)
		return;
	sfxinfo_t *row = &S_sfx[effect];
	// An unused built-in row has no sound of its own.
	if (!row->name)
		return;

	// These hold for self sounds and sounds without an origin; S_AdjustSoundParams rewrites them
	// for the rest.
	int32_t separation = NORM_SEP, working = volume;
	if (origin && !self)
	{
		const int32_t nearest = NearestView(views, origin);
		if (nearest < 0 || !S_AdjustSoundParams(views.view[nearest].listener, origin, &working, &separation, row))
			return;
	}
	// Decoding comes before ChooseChannel, which stops whatever held the channel. The other way
	// round, an effect that fails to load would silence another sound.
	if (!DecodeRow(effect, row))
		return;
	const int32_t cnum = ChooseChannel(origin, row);
	if (cnum < 0)
		return;
	// The caption goes by the effect asked for, while the channel keeps the row really played,
	// perhaps a skin's. S_IdPlaying and S_StopSoundByID compare with the latter.
	S_StartCaption(sfx, cnum, CAPTION_TICS);
	sfxchannel_t &c = channels[cnum];
	c.sfxinfo = row;
	c.origin = origin;
	c.basevolume = base;
	c.handle = s_device.start(effect, DeviceVolume(row, working), DeviceSeparation(separation), NORM_PITCH,
		NORM_PRIORITY, cnum);
}

} // namespace

// The entries fill sfx_device_t by position, so their order must follow its fields.
sfx_device_t S_AudioDevice()
{
	return {I_SoundStarted, [](sfxinfo_t *sfx) -> void * { return I_GetSfx(sfx); }, I_FreeSfx, I_StartSound,
		I_StopSound, I_SoundIsPlaying, I_UpdateSoundParams, I_SetSoundChannels, I_SetSfxVolume, I_SetMasterVolume,
		I_UpdateSound};
}

bool S_SoundDisabled()
{
	return !SoundGateOpen();
}

void S_StartSound(const mobj_t *origin, int sfx)
{
	if (SoundGateOpen())
		StartSoundAtVolume(origin, sfx, 255);
}

void S_StartSoundAtVolume(const mobj_t *origin, int32_t sfx, int32_t volume)
{
	StartSoundAtVolume(origin, sfx, volume);
}

// With reducevfx at 1 only displayed players' sounds play; a null player counts as not displayed.
void S_ReducedVFXSoundAtVolume(const mobj_t *origin, int32_t sfx, int32_t volume, const player_t *player)
{
	if (!SoundGateOpen())
		return;
	if (cv_reducevfx.value == 1 && (!player || !P_IsDisplayPlayer(player)))
		return;
	StartSoundAtVolume(origin, sfx, volume);
}

// A name that has a row plays from it. An unknown one is added as a new effect in one of ten
// slots, which are reused once their effect has gone quiet.
void S_StartSoundName(const mobj_t *origin, const char *name)
{
	if (!name || !name[0])
		return;
	if (const int32_t sfx = S_FindSfx(name))
	{
		if (SoundGateOpen())
			StartSoundAtVolume(origin, sfx, 255);
		return;
	}
	int32_t slot = -1;
	// An effect still on a channel keeps its slot, since removing it would pull the row from under
	// that channel.
	for (int32_t i = 0; i < NUMNEWSOUNDS && slot < 0; i++)
		if (!newsounds[i] || !S_IdPlaying(newsounds[i]))
			slot = i;
	if (numofchannels == 0)
		slot = 0;
	if (slot < 0)
	{
		CONS_Debug(DBG_GAMELOGIC, "Cannot load another extra sound!\n");
		return;
	}
	if (newsounds[slot])
		S_RemoveSoundFx(newsounds[slot]);
	// A result of 0 leaves the slot free. With the gate closed the effect is still added, just not
	// played.
	newsounds[slot] = S_TryAddSoundFx(name, false, 0, false);
	if (newsounds[slot] && SoundGateOpen())
		StartSoundAtVolume(origin, newsounds[slot], 255);
}

// The row's volume is a percentage, 50 turning 255 into 127; 0 or less leaves the volume alone.
// Results above 255 are possible and left to DeviceVolume.
int32_t S_GetSoundVolume(const sfxinfo_t *sfx, int32_t volume)
{
	return sfx && sfx->volume > 0 ? volume * sfx->volume / 100 : volume;
}

// Scales the volume in place, so callers pass in a fresh starting value each time. False means the
// sound cannot be heard, and the outputs are then not meant for use.
bool S_AdjustSoundParams(const mobj_t *listener, const mobj_t *source, int32_t *volume, int32_t *separation,
	const sfxinfo_t *sfx)
{
	if (!listener || !source || !sfx)
		return false;
	if (source->thinker.function == P_MobjThinker && P_MobjIsReappearing(source))
		return false;
	fixed16_t lx = listener->x, ly = listener->y, lz = listener->z;
	binangle_t langle = listener->angle;
	const int32_t views = std::min<int32_t>(r_splitscreen, NUMLOCALVIEWS - 1) + 1;
	// Looks for the view whose player object is the listener, to hear from its chase camera. Any
	// other listener hears from where it stands.
	for (int32_t i = 0; i < views; i++)
	{
		const int32_t pnum = displayplayers[i];
		if (pnum < 0 || pnum >= MAXPLAYERS || players[pnum].mo != listener)
			continue;
		if (camera[i].chase)
			lx = camera[i].x, ly = camera[i].y, lz = camera[i].z, langle = camera[i].angle;
		break;
	}

	fixed16_t dist = (sfx->flags & SF_OUTSIDESOUND)
		? OutsideDistance(lx, ly)
		: S_CalculateSoundDistance(lx, ly, lz, source->x, source->y, source->z);
	// Dividing comes before the clipping test: a source 4096 units off with the X4 bit counts as
	// 1024 away and is heard.
	if (sfx->flags & SF_X8AWAYSOUND)
		dist = FixedDiv(dist, 8 * FRACUNIT);
	if (sfx->flags & SF_X4AWAYSOUND)
		dist = FixedDiv(dist, 4 * FRACUNIT);
	if (sfx->flags & SF_X2AWAYSOUND)
		dist = FixedDiv(dist, 2 * FRACUNIT);
	if (dist > S_CLIPPING_DIST)
		return false;

	if (source->x == lx && source->y == ly)
		*separation = NORM_SEP;
	else
	{
		// The unsigned subtraction wraps and gives the bearing relative to the listener's facing.
		// A source to the left has a positive sine and so a separation below 128.
		binangle_t angle = R_PointToAngle2(lx, ly, source->x, source->y) - langle;
		// Either setting alone mirrors the sides; both together cancel out.
		if ((stereoreverse.value != 0) != encoremode)
			angle = ~angle + 1;
		*separation = NORM_SEP - (FixedMul(S_STEREO_SWING, finesine[angle >> ANGLETOFINESHIFT]) >> FRACBITS);
	}
	// Starting from 255, a distance of 160 gives 240 and 848 gives 120. The division reaches 0
	// shortly before the limit: at 1531, 5 * 15 / 86 is 0 and the sound counts as unheard.
	if (dist >= S_CLOSE_DIST)
		*volume = FixedMul((*volume * FRACUNIT) / 255, ((S_CLIPPING_DIST - dist) >> FRACBITS) * 15) / 86;
	return *volume > 0;
}

// Shifts to whole units before subtracting, so far-apart coordinates cannot overflow. Each step
// takes the larger part plus half the smaller: 300 and 400 give 550. The cap of 32767 keeps the
// product with FRACUNIT in range.
int32_t S_CalculateSoundDistance(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2)
{
	const int32_t ax = std::abs((x1 >> FRACBITS) - (x2 >> FRACBITS));
	const int32_t ay = std::abs((y1 >> FRACBITS) - (y2 >> FRACBITS));
	const int32_t az = std::abs((z1 >> FRACBITS) - (z2 >> FRACBITS));
	const int32_t p = ax + ay - std::min(ax, ay) / 2;
	const int32_t q = std::min(p + az - std::min(p, az) / 2, 32767);
	return FixedDiv(q * FRACUNIT, mapobjectscale);
}

// A null sfxinfo is what marks a channel free; the handle and base volume stay stale until the
// next start. Stopping a free channel does no harm.
void S_StopChannel(int32_t cnum)
{
	if (cnum < 0 || cnum >= numofchannels)
		return;
	sfxchannel_t &c = channels[cnum];
	if (c.sfxinfo)
	{
		if (s_device.playing(c.handle))
			s_device.stop(c.handle);
		c.sfxinfo->usefulness--;
		c.sfxinfo = nullptr;
	}
	c.origin = nullptr;
}

// A null origin is turned away, as it would match every sound that has none.
void S_StopSound(const mobj_t *origin)
{
	if (!origin)
		return;
	StopChannelsWhere([](const sfxchannel_t &c, const void *o, const sfxinfo_t *) { return c.origin == o; }, origin,
		nullptr);
}

void S_StopSoundByID(const mobj_t *origin, int32_t sfx)
{
	if (!origin || !ValidSfx(sfx))
		return;
	StopChannelsWhere(
		[](const sfxchannel_t &c, const void *o, const sfxinfo_t *row) { return c.origin == o && c.sfxinfo == row; },
		origin, &S_sfx[sfx]);
}

void S_StopSoundByNum(int32_t sfx)
{
	if (!ValidSfx(sfx))
		return;
	StopChannelsWhere([](const sfxchannel_t &c, const void *, const sfxinfo_t *row) { return c.sfxinfo == row; },
		nullptr, &S_sfx[sfx]);
}

void S_StopSounds()
{
	for (int32_t cnum = 0; cnum < numofchannels; cnum++)
		S_StopChannel(cnum);
	S_ResetCaptions();
}

bool S_OriginPlaying(const mobj_t *origin)
{
	if (!origin)
		return false;
	return std::any_of(channels, channels + numofchannels,
		[origin](const sfxchannel_t &c) { return c.sfxinfo && c.origin == origin; });
}

bool S_IdPlaying(int32_t sfx)
{
	if (!ValidSfx(sfx))
		return false;
	const sfxinfo_t *row = &S_sfx[sfx];
	return std::any_of(channels, channels + numofchannels, [row](const sfxchannel_t &c) { return c.sfxinfo == row; });
}

bool S_SoundPlaying(const mobj_t *origin, int32_t sfx)
{
	if (!origin || !ValidSfx(sfx))
		return false;
	const sfxinfo_t *row = &S_sfx[sfx];
	return std::any_of(channels, channels + numofchannels,
		[origin, row](const sfxchannel_t &c) { return c.sfxinfo == row && c.origin == origin; });
}

void S_SetSfxVolume(int32_t volume)
{
	// A volume other than the setting's (a fade) lasts until the setting changes.
	actualsfxvolume = cv_soundvolume.value;
	s_device.setsfxvolume(volume);
}

// Volume settings are passed on in any game state, but channels are followed only in a level:
// ended sounds free their channel, and placed ones get a new volume and separation.
void S_UpdateSounds()
{
	outsidecached = 0; // the map may have changed since the last frame
	s_device.frame();
	if (cv_soundvolume.value != actualsfxvolume)
		S_SetSfxVolume(cv_soundvolume.value);
	if (cv_digmusicvolume.value != actualdigmusicvolume)
	{
		actualdigmusicvolume = cv_digmusicvolume.value;
		S_SetMusicVolume();
	}
	if (cv_mastervolume.value != actualmastervolume)
	{
		actualmastervolume = cv_mastervolume.value;
		s_device.setmastervolume(actualmastervolume);
	}
	if (gamestate != GS_LEVEL || host_hooks.dedicated() || sound_disabled)
		return;
	const views_t views = BuildViews();
	for (int32_t cnum = 0; cnum < numofchannels; cnum++)
	{
		sfxchannel_t &c = channels[cnum];
		if (!c.sfxinfo)
			continue;
		if (!s_device.playing(c.handle))
		{
			S_StopChannel(cnum);
			continue;
		}
		if (!c.origin || IsSelfSound(views, c.origin, true))
			continue;
		// The origin is read again on each update, so its sounds have to be stopped before the
		// object goes away; S_StopSound does that for all its channels.
		const auto *origin = static_cast<const mobj_t *>(c.origin);
		const int32_t nearest = NearestView(views, origin);
		// Without a listener the channel keeps what it was last given.
		if (nearest < 0)
			continue;
		// Starts from the base volume each time; feeding in the last result would shrink the sound
		// frame by frame.
		int32_t volume = c.basevolume, separation = NORM_SEP;
		if (S_AdjustSoundParams(views.view[nearest].listener, origin, &volume, &separation, c.sfxinfo))
			s_device.update(c.handle, DeviceVolume(c.sfxinfo, volume), DeviceSeparation(separation), NORM_PITCH);
		else
			S_StopChannel(cnum);
	}
}

// Also the change handler of cv_numChannels, so it can run while sounds play. The channels are
// stopped first, while the old pool still holds their handles.
void SetChannelsNum()
{
	for (int32_t cnum = 0; cnum < numofchannels; cnum++)
		S_StopChannel(cnum);
	S_ResetCaptions();
	if (cv_numChannels.value == 999999999)
		CV_StealthSet(&cv_numChannels, cv_numChannels.defaultvalue);
	const int32_t count = std::clamp(cv_numChannels.value, 0, MAX_CHANNELS);
	pool.assign(static_cast<std::size_t>(count), sfxchannel_t{});
	channels = pool.empty() ? nullptr : pool.data();
	numofchannels = count;
	if (s_device.started())
		s_device.setchannels(count);
	S_ResetCaptions();
}

void S_InitSfxChannels()
{
	if (host_hooks.dedicated())
		return;
	S_SetSfxVolume(cv_soundvolume.value);
	// A level started at start-up plays before the first frame's update.
	actualmastervolume = cv_mastervolume.value;
	s_device.setmastervolume(actualmastervolume);
	SetChannelsNum();
	for (int32_t sfx = 1; sfx < NUMSFX; sfx++)
	{
		S_sfx[sfx].usefulness = -1;
		S_sfx[sfx].lumpnum = -1;
	}
	if (sound_disabled || !(M_CheckParm("-precachesound") || precachesound.value))
		return;
	CONS_Printf("Loading sounds... ");
	// Without this pass DecodeRow loads each effect when it first plays. A load that fails here
	// leaves data null, so DecodeRow tries again.
	for (int32_t sfx = 1; sfx < NUMSFX; sfx++)
		if (S_sfx[sfx].name && !S_sfx[sfx].data)
			S_sfx[sfx].data = s_device.getsfx(&S_sfx[sfx]);
	CONS_Printf(" pre-cached all sound data\n");
}

void S_ClearSfx()
{
	outsidecached = 0; // a new level
	for (int32_t sfx = 1; sfx < NUMSFX; sfx++)
		s_device.freesfx(sfx);
}

// Goes back to the start-up state without S_StopChannel, so the device gets no stop calls and the
// rows' usefulness stays as it is.
void S_ResetChannels()
{
	pool.clear();
	channels = nullptr;
	numofchannels = 0;
	newsounds.fill(sfx_None);
	actualsfxvolume = actualdigmusicvolume = actualmastervolume = -1;
	warned.reset();
	outsidecache = {};
	outsidecached = 0;
	s_device = S_AudioDevice();
}
