// The race clock: the time limit's countdown with its warning shake, the time
// sticker with the time-attack medal row, and the split-screen counters.
#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "core/z_zone.h"
#include "game/g_demo.h"
#include "game/g_records.h"
#include "game/m_cond.h"
#include "hud/k_hud.h"
#include "hud/k_hud_elements.h"
#include "hud/k_hud_slots.h"
#include "hud/st_stuff.h"
#include "info/info.h"
#include "kart/k_color.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "render/r_fps.h"
#include "resources/r_patch.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "screen/v_draw.h"
#include "screen/v_video.h"
#include "state/g_state.h"
#include "world/p_specials.h"
#include "world/r_geometry.h"

namespace
{
// Marks a time that is not to be shown: K_TranslateTimer passes it through unchanged and
// K_drawZudaTimestamp then draws the sticker alone.
constexpr uint32_t kNoTime = UINT32_MAX;
constexpr int32_t kTimerFont = 18, kMicroFont = 23;
// From here on the clock stands at 99'59"97.
constexpr uint32_t kCappedTics = 100 * 60 * 35;

// Gives the digits' offset in pixels for the time left. Extra time shakes by 2 on every tic;
// otherwise nothing moves until the last five seconds.
int32_t CountdownShake(uint32_t left)
{
	if (secretextratime)
		return 0;
	if (extratimeintics)
		return (leveltime & 1) ? -2 : 2;
	if (left > 5 * 35)
		return 0;
	// The first two tics of each of the last three seconds jolt by 3, the rest by 1: 105 and 104
	// left give 3, 103 gives 1.
	const int32_t amplitude = (left <= 3 * 35 && (left - 1) % 35 >= 33) ? 3 : 1;
	return (left & 2) ? -amplitude : amplitude;
}

void DrawDigit(int32_t x, int32_t y, uint32_t flags, uint32_t digit)
{
	K_HudText(x, y, flags, kTimerFont, fmt::format("{}", digit).c_str());
}

// The medals of the list, last entry first, 6 apart from x.
void DrawMedals(int32_t x, int32_t y, uint32_t flags)
{
	const stickermedalinfo_t &info = stickermedalinfo;
	for (int32_t i = std::min<int32_t>(info.shown, 4) - 1; i >= 0; i--)
	{
		const emblemdef_t *medal = info.medals[i];
		if (!medal)
			continue;
		// The medal's position in emblemlocations is its index into the collected flags, checked
		// against both ends before use.
		const std::ptrdiff_t index = medal - emblemlocations;
		const bool collected = gamedata && index >= 0 && index < MAXEMBLEMS && gamedata->collected[index];
		if (collected)
			K_HudPatch(x, y, flags, W_CachePatchName(M_GetEmblemPatch(medal, false), ZT_HUDGFX),
				K_HudColormap(TC_DEFAULT, M_GetEmblemColor(medal)));
		else if (medal->type == ET_TIME && medal->tag == AUTOMEDAL_PLATINUM)
			continue;
		else
			K_HudPatch(x, y, flags, W_CachePatchName("NEEDIT", ZT_HUDGFX));
		x += 6;
	}
}

// How far the SPB after the player is from its kart, centre to centre; 0 when none is after it.
fixed16_t SPBDistance(const player_t &player)
{
	const mobj_t *kart = player.mo;
	if (P_MobjWasRemoved(kart))
		return 0;
	// The first live SPB in the tracker list whose target is this kart decides; the distance
	// includes the height difference.
	for (const mobj_t *mo = trackercap; mo; mo = mo->trackernext)
		if (!P_MobjWasRemoved(mo) && mo->type == MT_SPB && mo->health > 0 && mo->tracer == kart)
			return FixedHypot(R_PointToDist2(mo->x, mo->y, kart->x, kart->y), kart->z - mo->z);
	return 0;
}

// The SPB's icon closes in on the player's face along the progression bar as the gap between them shrinks.
void DrawSPBAttackBar(const player_t &player)
{
	const fixed16_t distance = SPBDistance(player);
	if (distance <= 0)
		return;
	constexpr uint32_t kFlags = V_SNAPTOBOTTOM | V_SLIDEIN;
	K_HudPatch(100, 178, kFlags | V_60TRANS, kp_wouldyoustillcatchmeifiwereaworm);
	constexpr int32_t kMinimapFace = 2;
	// faceprefix is indexed by skin, so an out-of-range skin must be refused first.
	if (player.skin >= 0 && player.skin < std::min<int32_t>(numskins, 255))
		K_HudPatch(213, 173, kFlags, faceprefix[player.skin][kMinimapFace], K_HudColormap(player.skin, player.dye));
	// Dividing by mapobjectscale makes the gap independent of the map's scale, and taking off both
	// radii measures it from edge to edge.
	const int64_t gap = int64_t{FixedDiv(distance, mapobjectscale) / FRACUNIT} - mobjinfo[MT_PLAYER].radius / FRACUNIT -
		mobjinfo[MT_SPB].radius / FRACUNIT;
	// The square root spreads out the close distances: a gap of 600 puts the icon 60 pixels from
	// the face, and 2400 or more puts it at the limit of 120.
	const int64_t lead = gap > 0 ? std::min<int64_t>(static_cast<int64_t>(std::sqrt(6.0 * gap)), 120) : 0;
	K_HudPatch(static_cast<int32_t>(215 - lead), 173, kFlags, kp_spbminimap);
}

void DrawMedalRow(int32_t x, int32_t y, uint32_t flags, uint8_t mode)
{
	const stickermedalinfo_t &info = stickermedalinfo;
	int32_t anchor = x + 129;
	uint32_t textflags = flags;
	if (info.text[0])
	{
		if (mode == 0)
		{
			// The shake fades as the counter drops and changes side with bit 1 of k + 3: 7 moves
			// the text 2 right, 5 moves it 2 left.
			if (const int32_t k = info.shake)
				anchor += ((k + 3) & 2) ? (k + 3) / 4 : -((k + 3) / 4);
			if (info.overtarget)
				textflags = (textflags & ~V_ALPHAMASK) | V_HUDTRANSHALF;
		}
		// The text ends at the anchor, and its returned width moves the anchor left so that the
		// medals sit beside it.
		anchor -= K_drawZudaMicroTime(info.text, anchor, y + 18, textflags);
	}
	const int32_t listed = std::min<int32_t>(info.shown, 4);
	const int32_t hidden = std::min<int32_t>(info.uncollectedstaff, listed);
	// Hidden medals take no room because DrawMedals skips them: four listed with one hidden start
	// 23 pixels left of the anchor.
	DrawMedals(anchor - 6 * (listed - hidden) - 5, y + 18, mode == 0 ? textflags | V_HUDTRANS : textflags);
}
} // namespace

// Turns elapsed time into time left when mode is 0 and a limit is set, stopping at 0; otherwise
// tics come back unchanged. With a limit of 6300, 6200 elapsed gives 100. The shake pointer may be
// null.
uint32_t K_TranslateTimer(uint32_t tics, uint8_t mode, int32_t *shake)
{
	int32_t jitter = 0;
	if (tics != kNoTime && mode == 0 && timelimitintics != 0)
	{
		if (tics >= timelimitintics)
		{
			jitter = (tics & 2) ? -2 : 2;
			tics = 0;
		}
		else
		{
			tics = timelimitintics - tics;
			jitter = CountdownShake(tics);
		}
	}
	if (shake)
		*shake = jitter;
	return tics;
}

void K_drawZudaTimestamp(uint32_t tics, int32_t x, int32_t y, uint32_t flags, uint8_t mode)
{
	int32_t jitter = 0;
	const uint32_t t = K_TranslateTimer(tics, mode, &jitter);
	K_HudPatch(x, y, flags, mode == 2 ? kp_lapstickerwide : kp_timestickerwide);
	if (t == kNoTime)
		;
	else if (mode != 0 && t == 0)
	{
		// A zero time outside mode 0 shows just the separators, with no digits.
		K_HudText(x + 57, y + 3, flags, kTimerFont, "'");
		K_HudText(x + 93, y + 3, flags, kTimerFont, "\"");
	}
	else
	{
		// Clamping to the last tic below the cap keeps seconds at 59 and hundredths at 97, while
		// the minutes are fixed at 99.
		const uint32_t shown = std::min(t, kCappedTics - 1);
		const uint32_t minutes = t < kCappedTics ? t / 2100 : 99;
		if (t >= kCappedTics)
			jitter = (t & 1) ? 1 : -1;
		const uint32_t seconds = (shown / 35) % 60, hundredths = G_TicsToCentiseconds(shown);
		// Tens and ones shake in opposite directions, while the separators stay still.
		const int32_t tens = y + 3 + jitter, ones = y + 3 - jitter;
		DrawDigit(x + 33, tens, flags, minutes / 10);
		DrawDigit(x + 45, ones, flags, minutes % 10);
		K_HudText(x + 57, y + 3, flags, kTimerFont, "'");
		DrawDigit(x + 69, tens, flags, seconds / 10);
		DrawDigit(x + 81, ones, flags, seconds % 10);
		K_HudText(x + 93, y + 3, flags, kTimerFont, "\"");
		DrawDigit(x + 105, tens, flags, hundredths / 10);
		DrawDigit(x + 117, ones, flags, hundredths % 10);
	}
	if ((modeattacking || mode == 1) && !demo.playback)
		DrawMedalRow(x, y, flags, mode);
	if ((modeattacking & ATTACKING_SPB) && stplyr)
		DrawSPBAttackBar(*stplyr);
}

// x is the right edge of the text. Returns the width in whole pixels, which DrawMedalRow needs to
// place its medals; null text counts as empty.
int32_t K_drawZudaMicroTime(const char *text, int32_t x, int32_t y, uint32_t flags)
{
	const int32_t width = V_StringScaledWidth(FRACUNIT, FRACUNIT, FRACUNIT, flags, kMicroFont, text ? text : "") /
		FRACUNIT;
	yrvo::Draw::Chain(static_cast<float>(x - width), static_cast<float>(y))
		.clip(0, 0, 320, 200)
		.flags(flags)
		.font(yrvo::Draw::Font::kOpprFont)
		.text(text ? text : "");
	return width;
}

uint32_t K_RaceTimeShown(const player_t &p)
{
	const int32_t lapanim = p.karthud[khud_lapanimation];
	// During the lap animation the last lap's time flashes, 5 tics on and 5 off: counter 79 shows
	// it, 74 gives kNoTime. A lastlap of 0 or -1 leaves the running clock in place.
	if (lapanim && !p.exiting && p.lastlap != 0 && p.lastlap != -1)
		return (lapanim / 5) & 1 ? static_cast<uint32_t>(p.lastlap) : kNoTime;
	return p.realtime;
}

namespace
{
// Whole seconds as the clock shows them, so time left under a time limit; a missing time counts as
// 0.
uint32_t Seconds(const player_t &p)
{
	if (p.realtime == kNoTime)
		return 0;
	const uint32_t t = K_TranslateTimer(p.realtime, 0, nullptr);
	return t == kNoTime ? 0 : t / 35;
}

// The larger time of two views' players; each view only when it exists.
uint32_t LargerOfViews(int32_t a, int32_t b)
{
	uint32_t seconds = 0;
	for (const int32_t view : {a, b})
		if (view <= r_splitscreen)
			seconds = std::max(seconds, Seconds(players[displayplayers[view] & (MAXPLAYERS - 1)]));
	return seconds;
}
} // namespace

void K_drawZuda2PTimestamp()
{
	// The second view is the lower one, so its clock snaps to the bottom edge instead of the top.
	const bool bottom = (viewcontext & 3) == 1;
	const int32_t x = 287, y = bottom ? 156 : 33;
	const uint32_t flags = V_SNAPTORIGHT | V_SLIDEIN | V_HUDTRANS | (bottom ? V_SNAPTOBOTTOM : V_SNAPTOTOP);
	K_HudPatch(x, y, flags, W_CachePatchName("K_STTIMS", ZT_HUDGFX));
	K_HudText(x + 12, y + 2, flags, kMicroFont, fmt::format("{:03}", Seconds(*stplyr)).c_str());
}

// Each pair of views shares one clock on the centre line, the upper pair at the top edge and the
// lower pair at the bottom.
void K_drawZuda4PTimestamp()
{
	const auto centred = [](int32_t y, uint32_t flags, uint32_t seconds) {
		yrvo::Draw::Chain(159, static_cast<float>(y))
			.flags(flags)
			.font(yrvo::Draw::Font::kOpprFont)
			.align(yrvo::Draw::Align::kCenter)
			.text("{:03}", seconds);
	};
	centred(1, V_SNAPTOTOP | V_SLIDEIN | V_HUDTRANS, LargerOfViews(0, 1));
	centred(191, V_SNAPTOBOTTOM | V_SLIDEIN | V_HUDTRANS, LargerOfViews(2, 3));
}
