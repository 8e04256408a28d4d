// Small self-contained widgets of the race HUD: the battle power-up timers,
// the spectators' control hints, the emerald-win banner and the input display.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "console/cvar_table.h"
#include "core/i_time.h"
#include "game/g_demo.h"
#include "game/g_input.h"
#include "game/g_party.h"
#include "hud/k_hud.h"
#include "hud/k_hud_elements.h"
#include "hud/k_tally.h"
#include "hud/st_stuff.h"
#include "info/info_colors.h"
#include "kart/k_zuda.h"
#include "math/m_easing.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"
#include "race/k_battle.h"
#include "race/k_boss.h"
#include "race/k_powerup.h"
#include "render/r_draw.h"
#include "render/r_fps.h"
#include "screen/v_draw.h"
#include "screen/v_video.h"
#include "state/g_state.h"

namespace
{
using Draw = yrvo::Draw;

// ---------------------------------------------------------------- power-ups

struct PowerUpLayout
{
	// Where the first entry's right-aligned seconds go; later entries are offset from here by
	// step.
	int32_t x, y;
	Draw::Font font;
	const char *prefix;
	// The icon's offset from its number, and the signed distance to the next entry.
	int32_t iconx, icony, step;
	bool descending;
};

// Chooses the row's origin and direction so that each layout reads the same from left to right:
// longest timer first, shortest last. Rows growing leftward therefore sort ascending, and the one
// growing rightward sorts descending.
PowerUpLayout PowerUpPlace()
{
	const int32_t view = viewcontext & 3;
	if (r_splitscreen == 0)
		return {307, 58, Draw::Font::kOpprFont, "PWRU", -17, 7, -35, false};
	if (r_splitscreen == 1)
		return {318, view ? 147 : 58, Draw::Font::kPingFont, "PWRS", -9, 6, -19, false};
	// With three or four views, bit 1 of the view number selects the lower row and bit 0 the right
	// column.
	const int32_t y = (view & 2) ? 147 : 47;
	if (view & 1)
		return {318, y, Draw::Font::kPingFont, "PWRS", -9, 5, -19, false};
	return {21, y, Draw::Font::kPingFont, "PWRS", -9, 5, 19, true};
}

// ---------------------------------------------------------------- control hints

// Rows of labelled buttons, each inserted row drawn above the last.
class HintList
{
public:
	struct Field
	{
		std::string label;
		Draw::Button button;
		std::optional<bool> pressed; // unset: blinking
	};

	HintList(float x, float y, uint32_t flags, bool left) : x_(x), y_(y), flags_(flags), left_(left) {}

	// Draws one row and moves y_ up for the next, so the order of the calls decides the order of
	// the rows from the bottom up.
	void insert(const std::vector<Field> &fields)
	{
		float x = x_;
		// A right-aligned row starts left of x_ by its total width. Labels 10 and 6 wide take 34
		// and 30 units, so with x_ at 300 the row starts at 236 and ends at 300.
		if (!left_)
			for (const Field &field : fields)
				x -= static_cast<float>(Width(field) + 24);
		for (const Field &field : fields)
		{
			const int32_t width = Width(field);
			// Left-aligned rows put the button before its label, right-aligned ones after it; the
			// 16 and 8 leave room for that within the 24 units added to each width.
			const float labelx = x + (left_ ? 16 : 8);
			Draw::Chain(labelx, y_).flags(flags_).font(Draw::Font::kThin).text(field.label);
			const bool shoulder = field.button == Draw::Button::l || field.button == Draw::Button::r;
			const float buttonx = left_ ? labelx - 16 : labelx + static_cast<float>(width) + 2;
			Draw::Chain(buttonx, y_ - (shoulder ? 4 : 2)).flags(flags_).small_button(field.button, field.pressed);
			x += static_cast<float>(width + 24);
		}
		y_ -= 13;
	}

private:
	// Measures in the same thin font that insert draws with; a different font here would break the
	// right alignment.
	static int32_t Width(const Field &field) { return Draw::TextElement(field.label).font(Draw::Font::kThin).width(); }

	float x_, y_;
	uint32_t flags_;
	bool left_;
};

HintList HintPlace(int32_t view)
{
	if (r_splitscreen <= 1)
	{
		constexpr uint32_t flags = V_SPLITSCREEN | V_SLIDEIN | V_SNAPTORIGHT | V_SNAPTOBOTTOM;
		return r_splitscreen == 0 ? HintList(300, 166, flags, false) : HintList(280, 70, flags, false);
	}
	// In the small views the hints sit beside the vertical middle line: odd views start 10 units
	// from their left edge, even views end at 150.
	constexpr uint32_t flags = V_SPLITSCREEN | V_SNAPTOBOTTOM | V_HUDTRANS;
	if (view & 1)
		return HintList(10, 76, flags | V_SNAPTOLEFT, true);
	return HintList(150, 76, flags | V_SNAPTORIGHT, false);
}

int32_t ActivePlayers()
{
	int32_t n = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		n += playeringame[i] && !players[i].spectator;
	return n;
}

// The view's own player of the console's party when it is a spectator, else null.
const player_t *SpectatingOwner(int32_t view)
{
	const uint8_t own = G_PartyMember(consoleplayer, view);
	// The range test comes first because the party lookup's result is used as an index into both
	// player arrays.
	if (own >= MAXPLAYERS || !playeringame[own] || !players[own].spectator)
		return nullptr;
	return &players[own];
}

std::string JoinLabel(const player_t &p)
{
	// A pending re-entry takes precedence over the join request. With three active players and a
	// limit of 8 the label ends in " [3/8]"; a limit of 0 leaves the count out.
	std::string label = p.spectatorreentry ? ". . ." : (p.pflags & PF_WANTSTOJOIN) ? "Cancel Join" : "Join";
	if (cv_maxplayers.value)
		label += fmt::format(" [{}/{}]", ActivePlayers(), cv_maxplayers.value);
	return label;
}

// ---------------------------------------------------------------- emerald win

struct EmeraldPlace
{
	// The resting place, the vertical distance the emerald slides in from, and the tic after the
	// win at which it starts.
	int32_t x, y, offset, start;
};
// Starts are 24 tics apart, from the middle outwards. The upper ones come from above (102 - 104 =
// -2) and the lower ones from below (145 + 89 = 234).
constexpr EmeraldPlace kEmeralds[7] = {{160, 102, -104, 0}, {124, 145, 89, 24}, {197, 145, 89, 48}, {87, 102, -104, 72},
	{233, 102, -104, 96}, {51, 145, 89, 120}, {270, 145, 89, 144}};

// ---------------------------------------------------------------- input display

struct InputButton
{
	char letter;
	int32_t control;
	uint16_t mask; // 0: never pressed from a tic command
};
// The mask of C combines the bits of A, X and R, so a command with all three set lights C as well
// as those three.
constexpr InputButton kInputButtons[] = {{'A', 5, 0x01}, {'B', 6, 0x20}, {'C', 7, 0x0D}, {'X', 8, 0x08}, {'Y', 9, 0x40},
	{'Z', 10, 0x80}, {'L', 11, 0x10}, {'R', 12, 0x04}, {'S', 13, 0}};

// Names the direction with the vertical letter first: sx -0.5 with sy 1 gives "UL", and a centred
// stick gives "N".
std::string PadCode(float sx, float sy)
{
	std::string code = sy > 0 ? "U" : sy < 0 ? "D" : "";
	if (sx != 0)
		code += sx < 0 ? "L" : "R";
	return code.empty() ? "N" : code;
}

// Turns a visibility level into alpha bits the other way round: 9 is opaque and gives 0, while 0
// gives 9. Levels outside the range are clamped.
uint32_t Translucency(int32_t level)
{
	return static_cast<uint32_t>(9 - std::clamp(level, 0, 9)) << V_ALPHASHIFT;
}
} // namespace

void K_drawZudaPowerUps()
{
	if (!stplyr)
		return;
	struct Icon
	{
		int32_t kind, tics;
	};
	const PowerUpLayout layout = PowerUpPlace();
	std::vector<Icon> icons;
	// Kinds are walked as consecutive numbers, both ends included; one with no time left gets no
	// icon.
	for (int32_t kind = POWERUP_SMONITOR; kind <= POWERUP_POINTS; kind++)
		if (const int32_t tics = K_PowerUpRemaining(stplyr, kind))
			icons.push_back({kind, tics});
	// The stable sort keeps equal timers in kind order, so their icons don't trade places between
	// frames.
	std::stable_sort(icons.begin(), icons.end(),
		[&layout](const Icon &a, const Icon &b) { return layout.descending ? a.tics > b.tics : a.tics < b.tics; });
	const uint8_t *colormap = K_HudColormap(TC_DEFAULT, stplyr->dye);
	int32_t x = layout.x;
	for (const Icon &icon : icons)
	{
		// The letter is the kind's number shifted by 33 and appears twice in the picture's name:
		// kind 32 with the prefix PWRU would give "PWRUALAR".
		const char letter = static_cast<char>(icon.kind + 33);
		const std::string name = fmt::format("{0}{1}L{1}R", layout.prefix, letter);
		Draw::Chain(static_cast<float>(x + layout.iconx), static_cast<float>(layout.y + layout.icony))
			.flags(V_SLIDEIN)
			.colormap(colormap)
			.patch(name.c_str());
		// Adding 17 before dividing by 35 rounds to the nearest second: 17 tics show 0, 18 show 1
		// and 53 show 2.
		Draw::Chain(static_cast<float>(x), static_cast<float>(layout.y))
			.flags(V_SLIDEIN)
			.font(layout.font)
			.align(Draw::Align::kRight)
			.text("{}", (icon.tics + 17) / 35);
		x += layout.step;
	}
}

void K_drawSpectatorHUD(bool director)
{
	const int32_t view = viewcontext & 3;
	HintList list = HintPlace(view);
	const player_t *owner = SpectatingOwner(view);
	using B = Draw::Button;
	// Inserted first, so that joining is the lowest row in both modes. The empty braces leave the
	// pressed state unset.
	if (owner)
		list.insert({{JoinLabel(*owner), B::l, {}}});
	if (director)
	{
		list.insert({{"Freecam", B::c, {}}});
		if (ActivePlayers() >= 2)
			list.insert({{"+", B::a, {}}, {"-", B::x, {}}});
		// The literal is split after the escape because D is a hexadecimal digit and would
		// otherwise be read as part of \x82.
		if (owner)
			list.insert({{K_DirectorIsEnabled(static_cast<uint8_t>(view)) ? "\x82"
																			"Director"
																		  : "Director",
				B::r, {}}});
		return;
	}
	const ticcmd_t *cmd = D_LocalTiccmd(static_cast<uint8_t>(view));
	// Without a local command the hints are still drawn, with their buttons unpressed.
	const uint16_t buttons = cmd ? cmd->buttons : 0;
	if (camera[view].freecam)
	{
		const bool raise = buttons & 0x40;
		// Both labels hold the same three characters in a different order, so the row keeps its
		// width while the arrows animate.
		const char *label = raise && (I_GetTime() & 8) ? "><\x20" : "> <";
		list.insert({{label, B::y, raise}, {"Exit", B::c, {}}});
	}
	// The empty label makes R a bare button ahead of the Pivot entry.
	list.insert({{"", B::r, (buttons & BT_DRIFT) != 0}, {"Pivot", B::b, (buttons & 0x20) != 0}});
	list.insert({{"+", B::a, (buttons & BT_ACCELERATE) != 0}, {"-", B::x, (buttons & BT_BRAKE) != 0}});
}

void K_drawEmeraldWin(bool overlay)
{
	// Drawn for the first view only. The time test also ensures that the unsigned subtraction
	// below can't wrap.
	if ((viewcontext & 3) != 0 || !g_emeraldWin || leveltime < static_cast<uint32_t>(g_emeraldWin))
		return;
	const int32_t t = static_cast<int32_t>(leveltime - static_cast<uint32_t>(g_emeraldWin));
	uint32_t flags = 0;
	if (!overlay)
		flags = (I_GetTime() & 1) ? static_cast<uint32_t>(V_ADD) : 0u;
	else
	{
		// Tic 156 is when the last emerald arrives: it starts at 144 and slides for 12 tics.
		if (t < 156 || t > 166)
			return;
		// The overlay fades out over ten tics, from translucency 0 at tic 156 to 9 at tic 166.
		const int32_t level = Easing_InOutSine((t - 156) * FRACUNIT / 10, 0, 9);
		flags = V_ADD | (static_cast<uint32_t>(level) << V_ALPHASHIFT);
	}
	for (int32_t i = 0; i < 7; i++)
	{
		const EmeraldPlace &e = kEmeralds[i];
		if (t < e.start)
			continue;
		// The minimum holds the progress at FRACUNIT after 12 tics, so an emerald that has arrived
		// stays at offset 0. Easing in 16.16 keeps the fractions of a unit.
		const int32_t eased = Easing_OutSine(std::min(t - e.start, 12) * FRACUNIT / 12, e.offset * FRACUNIT, 0);
		const uint16_t colour = R_GetColorByName(fmt::format("Vuviv Urezizu {}", i + 1).c_str());
		Draw::Chain(static_cast<float>(e.x), static_cast<float>(e.y) + static_cast<float>(eased) / FRACUNIT)
			.scale(0.5f)
			.clip(0, 0, 320, 200)
			.flags(flags)
			.colormap(K_HudColormap(TC_DEFAULT, colour))
			.patch("EMRCA0");
	}
}

void K_DrawInputDisplay(float x, float y, uint32_t flags, char style, uint8_t view, bool use_device, bool half_fade)
{
	int32_t level = 9;
	// Except for style '_', the display stays hidden for 35 tics and fades in over the next 17.
	// Widening leveltime to 64 bits lets the early difference go negative and clamp to 0 instead
	// of wrapping.
	if (style != '_')
		level = Easing_Linear(std::clamp<int64_t>(static_cast<int64_t>(leveltime) - 35, 0, 17) * FRACUNIT / 17, 0, 9);
	if (level == 0 || view >= 4)
		return;
	// A slot out of range leaves the player null; without the device the pad and buttons are then
	// drawn at rest.
	const player_t *p = displayplayers[view] >= 0 && displayplayers[view] < MAXPLAYERS ? &players[displayplayers[view]]
																					   : nullptr;
	const std::string prefix = fmt::format("PR{}", style);
	// Every part's picture is named from the style's prefix plus a suffix. All but the stick's
	// knob are drawn at the same point, so the pictures carry their own offsets.
	const auto part = [&](const std::string &suffix, float px, float py, int32_t partlevel) {
		Draw::Chain(px, py).flags(flags | Translucency(partlevel)).patch((prefix + suffix).c_str());
	};
	part("CONT", x, y, half_fade ? level / 2 : level);

	float sx = 0, sy = 0;
	const auto analog = [&](int32_t control) { return G_PlayerInputAnalog(view, control, 0); };
	// Opposite controls are subtracted, so pressing both cancels out. From a tic command the turn
	// is negated, because positive turning is shown as left.
	if (use_device)
		sx = static_cast<float>(analog(4) - analog(3)) / 1023, sy = static_cast<float>(analog(1) - analog(2)) / 1023;
	else if (p)
		sx = -static_cast<float>(p->cmd.turning) / 800, sy = static_cast<float>(p->cmd.throwdir) / 800;
	const bool stick = style == '4' || style == '5';
	const bool usesanalog = p && (p->pflags & PF_ANALOGSTICK);
	// When the stick shows the direction, the pad is drawn neutral so that the input isn't shown
	// twice.
	part("PAD" + (stick && usesanalog ? std::string("N") : PadCode(sx, sy)), x, y, level);

	for (const InputButton &button : kInputButtons)
	{
		bool pressed = false;
		if (use_device)
			pressed = analog(button.control) != 0;
		else if (p && button.mask)
			pressed = (p->cmd.buttons & button.mask) == button.mask;
		part(fmt::format("BT{}{}", button.letter, pressed ? "B" : ""), x, y, level);
	}
	if (!stick)
		return;
	// How far the knob travels at full deflection, in units. It is 0 for players without the
	// analog flag, which leaves the knob centred.
	const float k = usesanalog ? (style == '4' ? 3.0f : 2.0f) : 0.0f;
	part("JOY1", x, y, level);
	part("JOY2", x + k * sx, y - k * sy, level);
}

void K_drawInput()
{
	if (!stplyr || !(cv_drawinput.value || modeattacking || gametype == GT_TUTORIAL))
		return;
	const int32_t view = viewcontext & 3;
	if (stplyr->spectator || camera[view].freecam || demo.attract)
		return;
	float x = 247, y = r_splitscreen == 0 ? 156 : 56;
	uint32_t flags = V_SNAPTOBOTTOM | V_SNAPTORIGHT;
	if (r_splitscreen >= 2)
	{
		const bool right = K_HudViewOnRight();
		x = right ? 122 : 6, y = 52;
		flags = V_SNAPTOBOTTOM | (right ? V_SNAPTORIGHT : V_SNAPTOLEFT);
	}
	flags |= V_SPLITSCREEN;
	if (r_splitscreen == 0 && K_HudSwitchOn(HUD_POSITION) && K_BossActive())
	{
		// Counting starts one tic before lt_endtime, and the display rises from 132 to 125 within
		// two tics.
		const int64_t since = static_cast<int64_t>(lt_ticker) - (lt_endtime - 1);
		const fixed16_t t = static_cast<fixed16_t>(std::clamp<int64_t>(since * FRACUNIT / 2, 0, FRACUNIT));
		y = static_cast<float>(132 - Easing_Linear(t, 0, 7));
	}
	if (const fixed16_t slide = K_GetDialogueSlide(FRACUNIT))
	{
		// With dialogue on screen the display moves up to 34 units left and 51 up, and no longer
		// snaps to the right edge.
		flags &= ~V_SNAPTORIGHT;
		const float f = static_cast<float>(slide) / FRACUNIT;
		x -= 34 * f, y -= 51 * f;
	}
	if (r_splitscreen >= 2 && K_PlayerTallyActive(stplyr))
	{
		// The tally's panel pushes the display down as it comes in.
		const level_tally_t &tally = stplyr->tally;
		const bool entering = tally.state == 1 || tally.state == 9;
		// Doubling the transition finishes the movement halfway through it; the 64-bit product
		// can't overflow before the clamp.
		const fixed16_t t = static_cast<fixed16_t>(
			std::clamp<int64_t>(2 * static_cast<int64_t>(tally.transition), 0, FRACUNIT));
		y += static_cast<float>(entering ? Easing_OutQuad(t, 0, 22) : 22);
	}
	const int32_t pnum = static_cast<int32_t>(stplyr - players);
	const bool local = !demo.playback && P_IsMachineLocalPlayer(stplyr);
	// The drawing function wants a view position, not a player number, and local players look
	// theirs up differently from remote or replayed ones.
	const uint8_t position = local ? G_LocalSplitscreenPartyPosition(pnum) : G_PartyPosition(pnum);
	// Gives '2' to '5': the analog flag adds 2 and the small views add 1. So '4' and '5' are the
	// styles for which the stick is drawn.
	const char style = static_cast<char>('2' + ((stplyr->pflags & PF_ANALOGSTICK) ? 2 : 0) + (r_splitscreen >= 2));
	K_DrawInputDisplay(x, y, flags, style, position, local, stplyr->speed > 0);
}
