// Mid-game votes: the one running vote, who may call and answer it, its net commands, its count each tic and the
// action of a vote that passed.
#include "net/k_zvote.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <strings.h>

#include "console/con_hooks.h"
#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "game/g_demo.h"
#include "game/g_input.h"
#include "io/bytereader.h"
#include "math/m_fixed.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "net/d_netcmd_rules.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "playsim/p_user_round.h"
#include "state/g_state.h"

// One global vote moves through three phases: running, showing its result, and cooling down. A
// call is checked on the caller's machine, sent as a net command and checked again by each
// receiver before K_InitNewMidVote starts it. K_TickMidVote then reads the local buttons, counts
// the yes votes, freezes the result and later runs the success or failure path. Both paths go
// through EndVote, which clears everything but the cooldown.
midVote_t g_midVote;

namespace
{
// The players allowed to vote, and those of them for the vote.
struct votetally_t
{
	int32_t yes = 0, eligible = 0;
};
votetally_t Tally();
int32_t RequiredOf(int32_t eligible);

bool ValidVoteSlot(int32_t slot)
{
	return slot >= 0 && slot < MAXPLAYERS && playeringame[slot];
}

void PlaySound(const char *name)
{
	if (netxcmdhooks.start_sound)
		netxcmdhooks.start_sound(name);
}

void K_MidVoteKick()
{
	// Checked again here, since the victim may have left while the vote ran.
	if (ValidVoteSlot(g_midVote.victim))
		SendKick(g_midVote.victim, KICKREASON_VOTEKICK);
}

void K_MidVoteRockTheVote()
{
	if (G_GamestateUsesExitLevel())
		SendNetXCmd(XD_EXITLEVEL, nullptr, 0);
}

void K_MidVoteRunItBack()
{
	// A setting of 1 forces encore, -1 keeps the present mode, and other values turn it off.
	const bool encore = cv_kartencore.value == 1 || (cv_kartencore.value == -1 && encoremode);
	D_MapChange(gamemap, gametype, encore, false, 0, false, false);
}

bool MachineLocal(int32_t slot)
{
	return slot >= 0 && slot < MAXPLAYERS && P_IsMachineLocalPlayer(&players[slot]);
}

// A refusal told only where the caller sits.
bool Refuse(int32_t caller, const char *message)
{
	// Got_CallZVote repeats the checks on each receiving machine, so without this test a refusal
	// would appear on all of them. The false result lets a check return the refusal directly.
	if (MachineLocal(caller))
		CONS_Alert(ALERT_ERROR, "%s", message);
	return false;
}

bool KindAllowed(int32_t type)
{
	return type >= 0 && type < MVT__MAX && g_midVoteTypeDefs[type].allowed->value != 0;
}

// A kick with variable 3 gives slot 3 and one with -3 gives kNoVotePlayer; other kinds give
// kNoVotePlayer whatever the variable is.
int32_t VictimOf(int32_t type, int32_t variable)
{
	return K_MidVoteTypeUsesVictim(type) && variable >= 0 && variable < MAXPLAYERS ? variable : kNoVotePlayer;
}

void SendCall(int32_t type, int32_t variable)
{
	uint8_t payload[5] = {static_cast<uint8_t>(type)};
	// Unsigned bits make the shifts plain for negative values too: -1 travels as four 0xFF bytes
	// and Got_CallZVote casts it back. A kick of slot 3 is 00 03 00 00 00.
	const uint32_t bits = static_cast<uint32_t>(variable);
	for (int32_t i = 0; i < 4; i++)
		payload[1 + i] = static_cast<uint8_t>(bits >> (8 * i));
	SendNetXCmd(XD_CALLZVOTE, payload, sizeof payload);
}

void Command_CallVote()
{
	if (!netgame)
	{
		CONS_Printf("This only works in a netgame.\n");
		return;
	}
	if (COM_Argc() < 2)
	{
		CONS_Printf("%s <type> [variable]: calls a vote\n", COM_Argv(0));
		return;
	}
	// MVT__MAX stands for "no match" until a name fits.
	int32_t type = MVT__MAX;
	for (int32_t i = 0; i < MVT__MAX; i++)
		if (!strcasecmp(COM_Argv(1), g_midVoteTypeDefs[i].name))
			type = i;
	if (type == MVT__MAX)
	{
		CONS_Printf("Unknown vote type \"%s\".\n", COM_Argv(1));
		return;
	}
	int32_t variable = 0;
	if (COM_Argc() > 2)
	{
		const char *text = COM_Argv(2);
		bool named = false;
		// Names are tried before numbers, so a player named "3" is found ahead of slot 3; of equal
		// names the lowest slot wins.
		if (K_MidVoteTypeUsesVictim(type))
			for (int32_t slot = 0; slot < MAXPLAYERS && !named; slot++)
				if (!strcasecmp(text, player_names[slot]))
				{
					variable = slot;
					named = true;
				}
		if (!named)
			variable = std::atoi(text);
	}
	if (K_AllowNewMidVote(consoleplayer, type, 0, VictimOf(type, variable)))
		SendCall(type, variable);
}

// Local view v's answer this tic: a fresh press held for 35 tics votes.
void TickLocalInput(int32_t v, bool pressed)
{
	// The first press opens the box, which then slides on by itself from 1 to 17 over 16 more
	// tics. The button must be seen up after that before a hold can count.
	midVoteInput_t &input = g_midVote.localInput[v];
	if (input.slide == 0)
	{
		if (pressed)
		{
			input.slide = 1;
			input.wasHeld = true;
		}
		return;
	}
	if (input.slide < 17)
	{
		input.slide++;
		// Kept set through the slide, so the press that opened the box cannot run on into a vote.
		input.wasHeld = true;
		return;
	}
	// A full hold means this view has voted. K_InitNewMidVote presets it for the caller, who needs
	// no second answer.
	if (input.hold >= kMidVoteHoldTics)
		return;
	// Letting go after 20 tics loses all 20. A player who may not vote keeps wasHeld until the
	// button is up, so a hold begun then does not count later.
	if (!K_PlayerIDAllowedInMidVote(g_localplayers[v]) || !pressed)
	{
		input.hold = 0;
		if (!pressed)
			input.wasHeld = false;
		return;
	}
	if (input.wasHeld)
	{
		input.hold = 0;
		return;
	}
	// The count stops at this value, so the command goes out once per vote; the yes itself is
	// recorded when Got_SetZVote receives it.
	if (++input.hold == kMidVoteHoldTics)
	{
		SendNetXCmdForPlayer(static_cast<uint8_t>(v), XD_SETZVOTE, nullptr, 0);
		input.wasHeld = true;
	}
}

void EndVote(uint32_t cooldown)
{
	g_midVote = midVote_t{};
	// Zero is a real slot, so the cleared players must be set to none explicitly.
	g_midVote.caller = g_midVote.victim = kNoVotePlayer;
	g_midVote.delay = cooldown;
}

uint32_t CooldownTics(int64_t multiplier)
{
	// The product is formed in 64 bits before the division takes out the 16 fraction bits. A
	// multiplier of FRACUNIT * 2 turns a 60-second delay into 120 seconds of tics; a delay of zero
	// or less gives no cooldown.
	const int64_t tics = static_cast<int64_t>(cv_zvote_delay.value) * TICRATE * multiplier / FRACUNIT;
	return tics > 0 ? static_cast<uint32_t>(tics) : 0;
}
} // namespace

// The type number indexes this table, so the rows must keep the order of zvotekind_e.
const midVoteTypeDef_t g_midVoteTypeDefs[MVT__MAX] = {
	{"KICK", "Kick Player?", &cv_zvote_kick_allowed, K_MidVoteKick},
	{"RTV", "Skip Level?", &cv_zvote_rtv_allowed, K_MidVoteRockTheVote},
	{"RUNITBACK", "Redo Level?", &cv_zvote_runitback_allowed, K_MidVoteRunItBack},
};

void K_RegisterMidVoteCVars()
{
	COM_AddCommand("zvote_call", Command_CallVote);
	RegisterNetXCmd(XD_CALLZVOTE, Got_CallZVote);
	RegisterNetXCmd(XD_SETZVOTE, Got_SetZVote);
}

// The same test runs before sending and on receipt. The order matters: the type's range is settled
// before its table row is read, and the victim's slot before the victim is compared or looked up.
bool K_AllowNewMidVote(int32_t caller, int32_t type, int32_t, int32_t victim)
{
	if (g_midVote.active)
		return Refuse(caller, "A vote is already in progress.\n");
	if (g_midVote.delay > 0)
		return Refuse(caller, "Another vote was called too recently.\n");
	if (type < 0 || type >= MVT__MAX)
		return Refuse(caller, "Invalid vote type.\n");
	if (!KindAllowed(type))
		return Refuse(caller, "Vote type is not allowed in this server.\n");
	if (caller == kNoVotePlayer)
		return false;
	if (!K_PlayerIDAllowedInMidVote(caller))
		return Refuse(caller, "Invalid calling player.\n");
	if (!K_MidVoteTypeUsesVictim(type))
		return true;
	if (!ValidVoteSlot(victim))
		return Refuse(caller, "Can't kick this player; it's invalid.\n");
	if (victim == caller)
		return Refuse(caller, "Can't kick yourself.\n");
	if (victim == serverplayer || IsPlayerAdmin(victim))
		return Refuse(caller, "Can't kick this player; they are an administrator.\n");
	return true;
}

// Silent, unlike K_AllowNewMidVote, and without its victim checks: a kick that passes here can
// still be refused once its target is known.
bool K_MinimalCheckNewMidVote(int32_t type)
{
	return type >= 0 && type < MVT__MAX && !g_midVote.active && g_midVote.delay == 0 && KindAllowed(type) &&
		K_PlayerIDAllowedInMidVote(consoleplayer);
}

void K_SendCallMidVote(int32_t type, int32_t variable)
{
	if (K_AllowNewMidVote(consoleplayer, type, 0, VictimOf(type, variable)))
		SendCall(type, variable);
}

void K_InitNewMidVote(int32_t caller, int32_t type, int32_t variable, int32_t victim)
{
	g_midVote = midVote_t{};
	g_midVote.active = true;
	g_midVote.caller = caller;
	g_midVote.type = type;
	g_midVote.variable = variable;
	g_midVote.victim = victim;
	PlaySound("s0660");
	if (caller >= 0 && caller < MAXPLAYERS)
		g_midVote.votes[caller] = true;
	// On the caller's own view the box starts open and the hold complete.
	for (int32_t v = 0; v <= splitscreen && v < 4; v++)
		if (g_localplayers[v] == caller)
			g_midVote.localInput[v] = midVoteInput_t{17, kMidVoteHoldTics, true};
}

void Got_CallZVote(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	ByteReader in(*p, static_cast<std::size_t>(end - *p));
	const int32_t type = in.u8();
	const int32_t variable = static_cast<int32_t>(in.u32());
	*p = in.cursor();
	// The cursor has already moved past the payload, so even a refused call leaves the reader at
	// the next command. The state may have changed since the sender's check: of two calls that
	// cross, the first to arrive starts and the second is refused.
	if (!in.ok() || !ValidVoteSlot(playernum))
		return;
	const int32_t victim = VictimOf(type, variable);
	if (K_AllowNewMidVote(playernum, type, 0, victim))
		K_InitNewMidVote(playernum, type, variable, victim);
}

// Who may vote is decided when votes are counted, not here. A repeated yes changes nothing, and
// one that arrives after the result is frozen has no effect on it.
void Got_SetZVote(const uint8_t **, const uint8_t *, int32_t playernum)
{
	if (!g_midVote.active || playernum < 0 || playernum >= MAXPLAYERS)
		return;
	PlaySound("s1272");
	g_midVote.votes[playernum] = true;
}

void K_MidVoteSuccess()
{
	// The action runs before EndVote because a kick reads the victim from g_midVote. Just the
	// server acts, so the kick or level change is not issued once per machine.
	if (server && !demo.playback && g_midVote.type >= 0 && g_midVote.type < MVT__MAX)
		g_midVoteTypeDefs[g_midVote.type].action();
	EndVote(CooldownTics(FRACUNIT));
}

void K_MidVoteFailure()
{
	EndVote(CooldownTics(FRACUNIT * 2));
}

void K_MidVoteFinalize(int32_t multiplier)
{
	EndVote(CooldownTics(multiplier));
}

void K_ResetMidVote()
{
	g_midVote = midVote_t{};
	EndVote(0);
}

void K_TickMidVote()
{
	if (!g_midVote.active)
	{
		if (g_midVote.delay > 0)
			g_midVote.delay--;
		return;
	}
	if (g_midVote.end > 0)
	{
		// The count starts at 1, so the outcome follows 105 calls after the result was frozen.
		if (++g_midVote.end < kMidVoteEndTics)
			return;
		// The stored numbers decide, so players who leave or vote during the wait cannot turn the
		// result.
		if (g_midVote.endVotes < g_midVote.endRequired)
			K_MidVoteFailure();
		else
			K_MidVoteSuccess();
		return;
	}
	const votetally_t tally = Tally(); // one pass over the players
	const int32_t yes = tally.yes;
	const int32_t required = RequiredOf(tally.eligible);
	// Enough votes end the vote at once. Past the time limit it ends with whatever it has, which
	// is then too few.
	if (yes >= required || g_midVote.time > static_cast<uint32_t>(cv_zvote_length.value) * TICRATE)
	{
		PlaySound("s0713");
		g_midVote.end = 1;
		g_midVote.endVotes = static_cast<uint8_t>(yes);
		g_midVote.endRequired = static_cast<uint8_t>(required);
		return;
	}
	// While a menu is open the button counts as up, which also breaks off a hold in progress.
	const bool menu = con_hooks.menu_open && con_hooks.menu_open();
	for (int32_t v = 0; v <= splitscreen && v < 4; v++)
		TickLocalInput(v, !menu && G_PlayerInputDown(v, gc_z, 0));
	const uint32_t before = g_midVote.time++;
	// A reminder while the first view's box is unopened: 17 before the increment gives (17 - 16) /
	// 2 = 0, so it sounds at time 18, then at 38, 58 and so on. Below 16 the unsigned difference
	// wraps, which adds one at time 2.
	if (g_midVote.time % 2 == 0 && ((before - 16) / 2) % 10 == 0 && g_midVote.localInput[0].slide == 0)
		PlaySound("s0569");
}

bool K_MidVoteTypeUsesVictim(int32_t type)
{
	return type == MVT_KICK;
}

bool K_AnyMidVotesAllowed()
{
	for (int32_t type = 0; type < MVT__MAX; type++)
		if (KindAllowed(type))
			return true;
	return false;
}

int32_t K_GetNextAllowedMidVote(int32_t type, bool backwards)
{
	if (type < 0 || type >= MVT__MAX)
		type = 0;
	for (int32_t step = 1; step <= MVT__MAX; step++)
	{
		// Going back adds MVT__MAX - step, so the sum never turns negative. From 1 the order is 2,
		// 0, 1 forwards and 0, 2, 1 backwards.
		const int32_t candidate = (type + (backwards ? MVT__MAX - step : step)) % MVT__MAX;
		if (KindAllowed(candidate))
			return candidate;
	}
	return MVT__MAX;
}

bool K_PlayerIDAllowedInMidVote(int32_t slot)
{
	if (!ValidVoteSlot(slot) || players[slot].bot)
		return false;
	return !players[slot].spectator || cv_zvote_spectators.value;
}

// Gives the same answer per player as the sum in Tally; change the two together.
bool K_PlayerIDMidVoted(int32_t slot)
{
	if (!K_PlayerIDAllowedInMidVote(slot))
		return false;
	if (slot == g_midVote.caller)
		return true;
	if (slot == g_midVote.victim)
		return false;
	return g_midVote.votes[slot];
}

int32_t K_CountMidVotes()
{
	return g_midVote.active ? Tally().yes : 0;
}

int32_t K_RequiredMidVotes()
{
	return g_midVote.active ? RequiredOf(Tally().eligible) : 0;
}

namespace
{
// The victim counts as eligible but never as a yes, so a kick's target raises the number needed.
// Players who leave drop out of both counts at the next pass.
votetally_t Tally()
{
	votetally_t tally;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		if (!K_PlayerIDAllowedInMidVote(slot))
			continue;
		tally.eligible++;
		tally.yes += slot == g_midVote.caller || (slot != g_midVote.victim && g_midVote.votes[slot]);
	}
	return tally;
}

int32_t RequiredOf(int32_t eligible)
{
	if (eligible < 2)
		return 1;
	const fixed16_t quorum = static_cast<fixed16_t>(eligible) * cv_zvote_quorum.value;
	if (quorum < FRACUNIT + FRACUNIT / 2)
		return 2;
	return (quorum + FRACUNIT / 2) / FRACUNIT;
}
} // namespace

// The range test also covers MVT__MAX, which K_GetNextAllowedMidVote returns when no kind is
// allowed.
const char *K_GetMidVoteLabel(int32_t type)
{
	return type >= 0 && type < MVT__MAX ? g_midVoteTypeDefs[type].label : "N/A";
}
