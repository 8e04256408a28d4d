#include "hud/k_hud.h"

#include <algorithm>
#include <array>

#include "core/calltrace.h"
#include "core/savebuffer.h"
#include "core/z_zone.h"
#include "hud/hu_stuff.h"
#include "playsim/d_player.h"
#include "resources/r_patch.h"
#include "resources/w_wad.h"
#include "screen/v_video.h"
#include "game/g_game.h"
#include "game/g_party.h"
#include "playsim/p_user_round.h"
#include "race/k_bot.h"
#include "screen/screen.h"
#include "screen/v_draw.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"

bool K_ButtonPair(int32_t button, int32_t version, buttonpair_t *pair)
{
	if (button < 0 || button > 13)
		return false;
	// Only the face buttons (a to z) have versions; a version outside 0-1 is clamped.
	*pair = {button, button <= 5 ? std::clamp(version, 0, 1) : 0};
	return true;
}

void K_drawButton(fixed16_t x, fixed16_t y, uint32_t flags, const buttonpair_t &pair, bool pressed)
{
	patch_t *const *patches = K_ButtonPatches(pair);
	if (patches)
		V_DrawStretchyFixedPatch(x, y, FRACUNIT, FRACUNIT, flags, patches[pressed ? 1 : 0], nullptr);
}

// Pressed for 16 tics, then at rest for 16.
void K_drawButtonAnim(fixed16_t x, fixed16_t y, uint32_t flags, const buttonpair_t &pair, uint32_t tics)
{
	patch_t *const *patches = K_ButtonPatches(pair);
	if (patches)
		V_DrawStretchyFixedPatch(x, y, FRACUNIT, FRACUNIT, flags, patches[(tics & 16) ? 0 : 1], nullptr);
}

void K_DrawLikeMapThumbnail(fixed16_t x, fixed16_t y, fixed16_t width, uint32_t flags, patch_t *patch,
	const uint8_t *colormap)
{
	// Thumbnails are 320 pixels wide; a mirrored one covers the same box.
	const fixed16_t scale = width / 320;
	if (flags & V_FLIP)
		x += width;
	V_DrawStretchyFixedPatch(x, y, scale, scale, flags, patch, colormap);
}

void K_DrawMapThumbnail(fixed16_t x, fixed16_t y, fixed16_t width, uint32_t flags, uint16_t map,
	const uint8_t *colormap)
{
	patch_t *patch = HU_NoLevelPatch();
	if (map < nummapheaders && mapheaderinfo[map])
		patch = mapheaderinfo[map]->picture ? mapheaderinfo[map]->picture : HU_BlankLevelPatch();
	K_DrawLikeMapThumbnail(x, y, width, flags, patch, colormap);
}

namespace
{
// The announcer queue of each local view.
std::array<messagestate_t, 4> messagestates;

// The sound a line makes as it starts typing in.
constexpr int32_t kMessageSound = 393;
// A line longer than this is cut, so its typed count cannot wrap.
constexpr size_t kMessageLimit = 255;

std::string ParsedLine(const char *text)
{
	std::string line = yrvo::Draw::TextElement::Parse(text ? text : "");
	if (line.size() > kMessageLimit)
		line.resize(kMessageLimit);
	return line;
}

void AddTo(messagestate_t &state, const std::string &line, bool interrupt, bool persistent)
{
	if (interrupt)
		state.clear();
	if (persistent)
		state.persistent_text = line;
	else
		state.queue.push_back(line);
}

// The queue of the view showing a local, non-bot player; null for any other.
messagestate_t *QueueOf(const player_t *player)
{
	if (!player || !P_IsDisplayPlayer(player) || K_PlayerUsesBotMovement(player))
		return nullptr;
	const uint8_t position = G_PartyPosition(static_cast<int32_t>(player - players));
	return position < messagestates.size() ? &messagestates[position] : nullptr;
}
} // namespace

void messagestate_t::clear()
{
	queue.clear();
	timer = 0;
	phase = 0;
}

void messagestate_t::restore()
{
	clear();
	persistent = true;
	queue.push_front(persistent_text);
}

void messagestate_t::tick(bool audible)
{
	if (queue.empty())
	{
		if (persistent_text.empty())
			return;
		restore();
	}
	if (exitcountdown)
		return;
	if (timer == 0 && phase == 0 && audible && hud_hooks.start_sfx)
		hud_hooks.start_sfx(kMessageSound);
	timer++;
	const size_t length = queue.front().size();
	const auto next = [this] {
		queue.pop_front();
		phase = 0;
		timer = 0;
		persistent = false;
	};
	if (phase == 0 && timer > length)
	{
		phase = 1;
		timer = 0;
	}
	else if (phase == 1)
	{
		if (queue.size() >= 2 && timer > static_cast<uint32_t>(hold_short))
			next();
		else if (timer > static_cast<uint32_t>(hold_long) && !persistent)
		{
			phase = 2;
			timer = 0;
		}
	}
	else if (phase == 2 && timer > length)
		next();
}

std::string messagestate_t::visible() const
{
	if (queue.empty())
		return {};
	const std::string &line = queue.front();
	const size_t length = line.size();
	const size_t count = phase == 0 ? timer : phase == 1 ? length : length - std::min<size_t>(timer, length);
	return line.substr(0, std::min<size_t>(count & 0xFF, length));
}

const messagestate_t &K_MessageState(int32_t view)
{
	return messagestates[static_cast<size_t>(view) & 3];
}

void K_ResetMessages()
{
	messagestates.fill(messagestate_t{});
}

void K_AddMessage(const char *text, bool interrupt, bool persistent)
{
	const std::string line = ParsedLine(text);
	for (messagestate_t &state : messagestates)
		AddTo(state, line, interrupt, persistent);
}

void K_AddMessageForPlayer(player_t *player, const char *text, bool interrupt, bool persistent)
{
	if (messagestate_t *state = QueueOf(player))
		AddTo(*state, ParsedLine(text), interrupt, persistent);
}

void K_AddMessageForPlayer(player_t *player, const char *text)
{
	K_AddMessageForPlayer(player, text, false, false);
}

void K_ClearPersistentMessages()
{
	for (messagestate_t &state : messagestates)
	{
		state.persistent_text.clear();
		state.clear();
	}
}

void K_ClearPersistentMessageForPlayer(player_t *player)
{
	if (messagestate_t *state = QueueOf(player))
		state->persistent_text.clear();
}

void K_TickMessages()
{
	// Only the views shown make the line's sound: a line for every view would
	// otherwise start it four times over for one player.
	for (size_t view = 0; view < messagestates.size(); view++)
		messagestates[view].tick(view <= r_splitscreen);
}

// The strip of a view's front line: a sticker with its ends as wide as the
// visible text, the text centred over it.
void K_drawMessageStrip(int32_t view)
{
	const messagestate_t &state = K_MessageState(view);
	if (state.queue.empty())
		return;
	const bool small = r_splitscreen >= 2;
	const int32_t x = small ? ((view & 1) ? 240 : 80) : 160;
	const int32_t y = small ? ((view & 2) ? 105 : 5) : r_splitscreen == 1 ? (view ? 105 : 5) : 10;
	const auto font = small ? yrvo::Draw::Font::kThin : yrvo::Draw::Font::kMenu;
	const std::string text = state.visible();
	const int32_t width = yrvo::Draw::TextElement(text).font(font).width();
	K_DrawSticker(x - width / 2, y, width, 0, true);
	yrvo::Draw::Chain(static_cast<float>(x), static_cast<float>(small ? y - 2 : y))
		.clip(0, 0, 320, 200)
		.font(font)
		.align(yrvo::Draw::Align::kCenter)
		.text(text);
}
