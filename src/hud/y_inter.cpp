#include "hud/y_inter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "console/cvar_table.h"
#include "core/calltrace.h"
#include "core/i_time.h"
#include "core/z_zone.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "game/g_records.h"
#include "game/g_demo.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"
#include "race/k_grandprix.h"
#include "race/k_pwrlv.h"
#include "race/k_rank.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "screen/v_video.h"
#include "sdl/i_system.h"
#include "state/g_state.h"
#include "world/p_mapheader.h"

int32_t intertype = int_none;
standingsdata_t intermissiondata;

namespace
{

constexpr int32_t kWaitForConfirm = 32767;

int32_t intertic = -1;
int32_t timer = 0;
int32_t sorttic = -1;

using Compare = void (*)(int32_t slot);

bool IsRanked(int32_t slot)
{
	return playeringame[slot] && !players[slot].spectator;
}

// Offers slot for the position being filled; ties keep the lower slot.
void OfferAt(int32_t slot, uint32_t candidate, bool taken)
{
	if (!taken)
		return;
	intermissiondata.value[intermissiondata.count] = candidate;
	intermissiondata.player[intermissiondata.count] = static_cast<int8_t>(slot);
}

void CompareTime(int32_t slot)
{
	const player_t &p = players[slot];
	const uint32_t candidate = (p.pflags & PF_NOCONTEST) || p.realtime == standingsdata_t::kUnset
		? standingsdata_t::kNoContest
		: p.realtime;
	OfferAt(slot, candidate, candidate < intermissiondata.value[intermissiondata.count]);
}

void CompareScore(int32_t slot)
{
	const player_t &p = players[slot];
	const bool nocontest = p.pflags & PF_NOCONTEST;
	const uint32_t candidate = nocontest ? standingsdata_t::kNoContest : p.roundscore;
	const uint32_t current = intermissiondata.value[intermissiondata.count];
	OfferAt(slot, candidate, current == standingsdata_t::kUnset || (!nocontest && candidate > current));
}

// The total before this round's points, so the count-up starts from it.
void CompareRank(int32_t slot)
{
	const int16_t pending = intermissiondata.pending[slot];
	const uint32_t candidate = players[slot].score - (pending == standingsdata_t::kNoChange ? 0 : pending);
	const uint32_t current = intermissiondata.value[intermissiondata.count];
	OfferAt(slot, candidate, current == standingsdata_t::kUnset || candidate > current);
}

void ResetForMode(uint8_t mode)
{
	standingsdata_t &d = intermissiondata;
	d.mode = std::min<uint8_t>(mode, 1); // a re-sort keeps the total rankings
	std::fill(std::begin(d.value), std::end(d.value), standingsdata_t::kUnset);
	std::fill(std::begin(d.grade), std::end(d.grade), uint8_t{255});
	if (mode == 0)
	{
		d.encore = encoremode;
		std::fill(std::begin(d.flash), std::end(d.flash), uint8_t{0});
		std::fill(std::begin(d.pending), std::end(d.pending), standingsdata_t::kNoChange);
		return;
	}
	if (mode == 1)
	{
		std::snprintf(d.header, sizeof d.header, "Total Rankings");
		d.showgotthrough = false;
	}
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (!IsRanked(i))
			d.pending[i] = standingsdata_t::kNoChange;
}

void WriteValueText(int32_t position)
{
	standingsdata_t &d = intermissiondata;
	char *text = d.valuetext[position];
	const uint32_t value = d.value[position];
	if (d.mode != 0)
		std::snprintf(text, sizeof d.valuetext[0], "%u", value);
	else if (value == standingsdata_t::kNoContest)
		std::snprintf(text, sizeof d.valuetext[0], "RETIRED.");
	else if (intertype == int_time)
		std::snprintf(text, sizeof d.valuetext[0], "%u'%02u\"%02u", G_TicsToMinutes(value, true),
			G_TicsToSeconds(value), G_TicsToCentiseconds(value));
	else
		std::snprintf(text, sizeof d.valuetext[0], "%u", value);
}

bool IsLocal(const player_t *player)
{
	return demo.playback ? P_IsDisplayPlayer(player) : P_IsPartyPlayer(player);
}

void WriteHeader()
{
	standingsdata_t &d = intermissiondata;
	d.header[0] = '\0';
	d.showgotthrough = false;
	d.localplayer = MAXPLAYERS;
	for (int32_t pos = 0; pos < d.count; pos++)
	{
		const int32_t slot = d.player[pos];
		if (slot < 0 || slot >= MAXPLAYERS || !IsRanked(slot) || !IsLocal(&players[slot]))
			continue;
		d.localplayer = static_cast<uint8_t>(slot);
		const player_t &p = players[slot];
		if (p.pflags & PF_NOCONTEST)
		{
			std::snprintf(d.header, sizeof d.header, "NO CONTEST...");
			return;
		}
		d.showgotthrough = true;
		d.showroundnum = true;
		if (p.skin >= 0 && p.skin < numskins)
			std::snprintf(d.header, sizeof d.header, "%s",
				R_CanShowSkinInDemo(p.skin) ? skins[p.skin].realname : "???");
		return;
	}
	const bool normalevent = !grandprixinfo.gp || grandprixinfo.eventmode == GPEVENT_NONE;
	if (roundqueue.position != 0 && roundqueue.position <= roundqueue.size && normalevent)
	{
		std::snprintf(d.header, sizeof d.header, "ROUND");
		d.showroundnum = true;
		return;
	}
	const gametypedef_t *type = gametype >= 0 && gametype < MAXGAMETYPES ? gametypes[gametype] : nullptr;
	std::snprintf(d.header, sizeof d.header, "%s STAGE", type && type->name ? type->name : "");
}

// Mode 0 gives the finishers their Grand Prix points, already added to the
// total so that the total rankings count up to it.
void AwardRoundPoints(int32_t slot, uint8_t place, int32_t ranked)
{
	player_t &p = players[slot];
	const int32_t total = (spectateGriefed ? 1 : 0) + ranked;
	if (K_UsingPowerLevels() != 0 || (p.pflags & PF_NOCONTEST) || place >= total)
		return;
	const uint32_t points = K_CalculateGPRankPoints(place, static_cast<uint8_t>(total));
	intermissiondata.pending[slot] = static_cast<int16_t>(points);
	p.score += points;
}

void CalculateMatchData(uint8_t mode, Compare compare)
{
	standingsdata_t &d = intermissiondata;
	ResetForMode(mode);
	int32_t ranked = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		ranked += IsRanked(i) ? 1 : 0;
	bool done[MAXPLAYERS] = {};
	std::fill(std::begin(d.skin), std::end(d.skin), uint8_t{0});
	std::fill(std::begin(d.color), std::end(d.color), uint16_t{0});
	std::fill(std::begin(d.player), std::end(d.player), int8_t{MAXPLAYERS});
	d.count = 0;
	d.showroundnum = false;
	d.fewplayers = ranked < 3;
	for (int32_t pos = 0; pos < ranked; pos++)
	{
		for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
			if (IsRanked(slot) && !done[slot])
				compare(slot);
		const int32_t slot = d.player[pos];
		if (slot < 0 || slot >= MAXPLAYERS)
			break;
		done[slot] = true;
		const player_t &p = players[slot];
		d.color[pos] = p.mo ? p.mo->color : 0;
		d.skin[pos] = static_cast<uint8_t>(p.skin);
		d.place[pos] = pos > 0 && d.value[pos] == d.value[pos - 1] ? d.place[pos - 1] : static_cast<uint8_t>(pos + 1);
		if (mode == 0)
			AwardRoundPoints(slot, d.place[pos], ranked);
		WriteValueText(pos);
		d.count++;
	}
	if (mode != 0)
		return;
	if (grandprixinfo.gp)
		K_UpdateGPRank(&grandprixinfo.rank);
	WriteHeader();
}

bool SortPlanned()
{
	return sorttic >= 0;
}

void PlanTimer()
{
	timer = K_CanChangeRules(false) ? cv_inttime.value * TICRATE : 10 * TICRATE;
	sorttic = -1;
	if (timer == 0)
	{
		if (!netgame)
			timer = kWaitForConfirm;
		return;
	}
	const bool queued = !modeattacking && roundqueue.position != 0 && roundqueue.size != 0;
	if (grandprixinfo.gp || netgame || queued)
		sorttic = std::max(timer / 2, 140) - 70;
	if (!netgame)
	{
		timer = kWaitForConfirm;
		if (SortPlanned())
			sorttic = 35;
	}
}

void FinishIntermission()
{
	if (intermissiondata.mode != 1)
		K_RetireBots();
	sorttic = -1;
	intertype = int_none;
}

// One counting step of the total rankings; true when a row changed.
bool CountUp()
{
	standingsdata_t &d = intermissiondata;
	bool changed = false;
	const bool usingpower = K_UsingPowerLevels() != 0;
	for (int32_t pos = 0; pos < d.count; pos++)
	{
		const int32_t slot = d.player[pos];
		if (slot < 0 || slot >= MAXPLAYERS)
			continue;
		int16_t &pending = d.pending[slot];
		if (pending == 0 || pending == standingsdata_t::kNoChange)
			continue;
		d.flash[slot] = 1;
		changed = true;
		if (!netgame && timer < kWaitForConfirm)
			pending = 0;
		else if (!usingpower)
			pending = static_cast<int16_t>(pending - 1);
		else if (std::abs(pending) <= 9)
			pending = 0;
		else
			pending = static_cast<int16_t>(pending > 0 ? pending - 10 : pending + 10);
	}
	return changed;
}

// Stand-in (intermission): notes the call and reports no press; the real one reads the first local player's menu
// confirm, which moves the held standings on and applies the count-up at once.
bool ConfirmPressed()
{
	CallTrace_Note("Y_Ticker confirm");
	return false;
}

// Off line, confirm moves the standings on; true when it moved them.
bool TakeConfirm()
{
	if (!ConfirmPressed())
		return false;
	const int32_t length = roundqueue.size != 0 ? 105 : 35;
	if (intertic == 17)
	{
		if (!SortPlanned())
		{
			intertic = 18;
			timer = length;
			return true;
		}
		intertic = sorttic;
		return true;
	}
	if (timer == kWaitForConfirm && intertic >= sorttic + 16)
	{
		intertic = std::max(intertic, sorttic + 86);
		timer = length;
	}
	return true;
}

} // namespace

void Y_ResetIntermission()
{
	intertype = int_none;
	intermissiondata = {};
	intertic = -1;
	timer = 0;
	sorttic = -1;
}

int32_t Y_IntermissionTic()
{
	return intertic;
}

int32_t Y_IntermissionTimer()
{
	return timer;
}

void Y_StartIntermission()
{
	intertic = -1;
	PlanTimer();
	if (prevmap < 0 || prevmap >= nummapheaders || !mapheaderinfo[prevmap])
		I_Error("Y_StartIntermission: Internal map ID %d not found (nummapheaders = %d)", prevmap, nummapheaders);
	if (intertype == int_score)
		CalculateMatchData(0, CompareScore);
	else if (intertype == int_time)
		CalculateMatchData(0, CompareTime);
	if (timer == 0)
	{
		Y_EndIntermission();
		return;
	}
	gamestate = GS_INTERMISSION;
	Y_PlayIntermissionMusic();
}

void Y_EndIntermission()
{
	FinishIntermission();
}

void Y_Ticker()
{
	if (intertype == int_none || paused || P_AutoPause())
		return;
	if (!netgame)
	{
		if (intertic <= 16)
		{
			intertic++;
			return;
		}
		if (!TakeConfirm() && intertic == 17)
			return;
	}
	intertic++;
	if (timer < kWaitForConfirm)
	{
		const bool ends = timer < 2;
		timer--;
		if (ends)
		{
			FinishIntermission();
			G_AfterIntermission();
			return;
		}
	}
	if (intertic < 35)
		return;
	if (intermissiondata.mode == 1 && (intertic & 1))
	{
		std::fill(std::begin(intermissiondata.flash), std::end(intermissiondata.flash), uint8_t{0});
		return;
	}
	if (intertype != int_time && intertype != int_score)
		return;
	if (intermissiondata.mode == 0 && SortPlanned() && intertic >= sorttic + 8)
	{
		K_RetireBots();
		CalculateMatchData(1, CompareRank);
	}
	if (intermissiondata.mode == 1 && intertic > sorttic + 86 && intermissiondata.count > 0 && CountUp())
		CalculateMatchData(2, CompareRank);
}

// Stand-in (podium): notes the call; the real one runs the map vote.
void Y_VoteTicker()
{
	CallTrace_Note("Y_VoteTicker");
}

namespace
{

constexpr int32_t kNameFont = 2;

void DrawPicture(int32_t x, int32_t y, const char *name)
{
	V_DrawStretchyFixedPatch(x * FRACUNIT, y * FRACUNIT, FRACUNIT, FRACUNIT, 0, W_CachePatchName(name, ZT_CACHE),
		nullptr);
}

int32_t RowHeight(int32_t count, bool onecolumn)
{
	if (count >= 11)
		return 13;
	if (count >= 7)
		return 14;
	return onecolumn ? 16 : 15;
}

// The row of one ranked player: plate, place, name and value.
void DrawStandingsRow(const standingsdata_t &data, int32_t pos, int32_t x, int32_t y)
{
	const int32_t slot = data.player[pos];
	if (data.flash[slot])
		y--;
	DrawPicture(x, y, "R_RESBAR");
	char place[4];
	std::snprintf(place, sizeof place, "%d", data.place[pos]);
	V_DrawRightAlignedThinString(x + 13, y - 2, 0, place);
	const uint32_t namecolor = IsLocal(&players[slot]) ? static_cast<uint32_t>(V_AQUAMAP) : 0u;
	V_DrawStringScaled((x + 27) * FRACUNIT, (y - 2) * FRACUNIT, FRACUNIT, FRACUNIT, FRACUNIT, namecolor, nullptr,
		kNameFont, player_names[slot]);
	V_DrawRightAlignedThinString(x + 118, y - 2, 0, data.valuetext[pos]);
}

// Two entries of a duel stand with the lower slot on the left.
void OrderDuel(int32_t order[2], const standingsdata_t &data)
{
	order[0] = 0;
	order[1] = 1;
	if (data.player[1] < data.player[0])
		std::swap(order[0], order[1]);
}

} // namespace

void Y_PlayerStandingsDrawer(standingsdata_t *data, int32_t xoffset)
{
	const int32_t count = data->count;
	if (count == 0)
		return;
	const bool onecolumn = count <= 3 && (count == 1 || !data->fewplayers);
	const bool extra = !(gamestate == GS_LEVEL && netgame);
	int32_t inset = !extra || data->mode != 0 ? 8 : 0;
	if (!onecolumn)
		inset /= 2;
	const int32_t rowheight = RowHeight(count, onecolumn);
	const int32_t height = (onecolumn ? count - 1 : (count - 1) / 2) * rowheight;
	int32_t firsty = 106 - height / 2;
	if (data->fewplayers)
		firsty = 144 - height / 2;
	else if (height >= 72)
		firsty = 70;
	const int32_t leftrows = onecolumn ? count : (count - 1) / 2 + 1;
	int32_t order[MAXPLAYERS];
	for (int32_t i = 0; i < count; i++)
		order[i] = i;
	if (data->fewplayers && count == 2)
		OrderDuel(order, *data);
	int32_t x = xoffset + inset + 29 + (onecolumn ? 70 : 0);
	int32_t y = firsty;
	for (int32_t row = 0; row < count; row++, y += rowheight)
	{
		if (row == leftrows)
		{
			x = xoffset - inset + 169;
			y = firsty;
		}
		const int32_t pos = order[row];
		const int32_t slot = data->player[pos];
		if (slot < 0 || slot >= MAXPLAYERS)
			continue;
		if (!IsRanked(slot))
		{
			data->player[pos] = MAXPLAYERS;
			continue;
		}
		DrawStandingsRow(*data, pos, x, y);
	}
}

namespace
{

// The slide of the sort: the round's standings leave to the left and the total rankings come in from the right;
// nothing at the switch itself.
std::optional<int32_t> SortSlide()
{
	const int32_t d = intertic - sorttic;
	if (!SortPlanned() || d <= 0 || d > 15)
		return 0;
	if (d < 8)
		return -40 * d;
	if (d == 8)
		return std::nullopt;
	return (16 - d) * 40;
}

} // namespace

void Y_IntermissionDrawer()
{
	if (intertype == int_none)
		return;
	// Stand-in (intermission): draws the standings alone; the real one brings the map's thumbnail, the scrolling
	// strips and title, the header band, the round-queue strip, the continue prompt or net countdown and the scripts'
	// intermission HUD.
	CallTrace_Note("Y_IntermissionDrawer");
	if (const std::optional<int32_t> offset = SortSlide())
		Y_PlayerStandingsDrawer(&intermissiondata, *offset);
}

// Stand-in (podium): notes the call; the real one draws the map vote.
void Y_VoteDrawer()
{
	CallTrace_Note("Y_VoteDrawer");
}

// Stand-in (intermission): returns none, so every round goes straight on to the next map; the real one takes the
// gametype's kind once the off-line standings can be confirmed.
int32_t Y_DetermineIntermissionType()
{
	CallTrace_Note("Y_DetermineIntermissionType");
	return 0;
}

// Stand-in (intermission): notes the call; the real one plays the intermission music.
void Y_PlayIntermissionMusic()
{
	CallTrace_Note("Y_PlayIntermissionMusic");
}
