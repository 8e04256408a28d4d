// The replay browser's views, cursors, animations and input, and its menu screen.
#include "menus/k_menu_blztv.h"

#include <algorithm>

#include "game/g_demo.h"
#include "info/sfx_numbers.h"
#include "menus/k_menu.h"
#include "menus/k_menu_screens.h"
#include "audio/s_sound.h"
#include "net/d_clisrv.h"
#include "net/discord.h"
#include "resources/w_wad.h"

namespace yrvo::menus::blz_tv
{

// ---------------------------------------------------------------- animations

uint32_t BlzTV::Animation::elapsed() const
{
	// An animation may be set to start in the future; the test gives 0 until then, where the
	// unsigned difference would wrap to a huge number.
	return gametic > start ? gametic - start : 0;
}

bool BlzTV::Animation::running() const
{
	if (looping)
		return gametic >= start;
	// A one-shot animation counts as running while it still waits for its start, so progress()
	// holds at 0 until then instead of giving the fallback.
	return gametic < start || elapsed() < length;
}

float BlzTV::Animation::progress(float fallback) const
{
	if (looping)
	{
		// Subtracting the whole part leaves the position within the current loop: length 32 with
		// 40 tics elapsed gives 1.25, so 0.25. The max avoids dividing by zero.
		const float whole = static_cast<float>(elapsed()) / static_cast<float>(std::max<uint32_t>(length, 1));
		return whole - static_cast<float>(static_cast<uint32_t>(whole));
	}
	if (!running())
		return fallback;
	return length ? static_cast<float>(elapsed()) / static_cast<float>(length) : fallback;
}

void BlzTV::Animation::start_at(uint32_t tic, float factor)
{
	start = tic;
	length = static_cast<uint32_t>(static_cast<float>(duration) * factor);
}

void BlzTV::Animation::end_at(uint32_t tic)
{
	start = tic - length;
	length = duration;
}

void BlzTV::Animation::restart()
{
	// An idle animation starts now. One under way has its start moved a tic later instead of
	// beginning again: start 100 at tic 104 has 4 elapsed and becomes 104 + 1 - 4 = 101.
	if (looping ? gametic < start : !running())
		start = gametic;
	else
		start = gametic + 1 - elapsed();
	length = duration;
}

BlzTV::Cursor &BlzTV::Cursor::operator+=(int32_t step)
{
	if (step != 0)
	{
		position += step;
		change = step;
	}
	// The position wraps at both ends: with a limit of 4, 3 + 1 gives 0 and 0 - 1 gives 3. The
	// limit is at least 1, so an empty list gives position 0 and no division by zero. A step of 0
	// just brings the position back into range.
	const int32_t n = std::max(limit(), 1);
	position = position < 0 ? n - 1 : position % n;
	if (step != 0)
		for (Animation *animation : animations)
			animation->restart();
	return *this;
}

// ---------------------------------------------------------------- views

BlzTV::BlzTV() : data_()
{
	init_cursors();
}

BlzTV::BlzTV(std::filesystem::path root) : data_(std::move(root))
{
	init_cursors();
}

// The limits are functions, so they follow the data as folders and replays come and go. They
// capture this and the cursors point at member animations, so the object has to stay at the
// address where it was built.
void BlzTV::init_cursors()
{
	folderRow_.limit = [this] { return static_cast<int32_t>(data_.folders().size()); };
	folderRow_.animations = {&rowScroll_};
	gridCol_.limit = [] { return kColumns; };
	gridCol_.animations = {&selectSlideX_};
	gridRow_.limit = [this] { return grid_rows(); };
	gridRow_.animations = {&selectSlideY_, &rowScroll_};
	standingsRow_.limit = [this] { return standings_rows(); };
	standingsRow_.animations = {&standingsScroll_};
}

// Reports the view being left until the switch tic arrives, although mode_ already holds the new
// one.
int32_t BlzTV::mode() const
{
	return switching() ? previous_mode_ : mode_;
}

bool BlzTV::switching() const
{
	return gametic < switch_tic_;
}

void BlzTV::switch_to(int32_t mode, uint32_t tic)
{
	previous_mode_ = mode_;
	mode_ = mode;
	switch_tic_ = tic;
}

int32_t BlzTV::grid_rows() const
{
	// Rounds up, so a partly filled last row counts, and gives at least 4 rows even for a nearly
	// empty folder.
	const int32_t size = static_cast<int32_t>(data_.replay_count());
	return std::max(4, (size + kColumns - 1) / kColumns);
}

// Every standing comes into view: one position for each that does not fit
// beside the picture, and the first.
int32_t BlzTV::standings_rows() const
{
	const BlzTVData::ReplayRef *ref = data_.ref(selected_index());
	if (!ref || !ref->replay)
		return 1;
	const int32_t n = static_cast<int32_t>(ref->replay->standings.size());
	return std::max(1, n - kStandingsShown + 1);
}

std::size_t BlzTV::selected_index() const
{
	// Can lie past the last replay, because the grid has empty cells; watch, erase and
	// toggle_favorite therefore test data_.ref first.
	return static_cast<std::size_t>(gridRow_.position) * kColumns + static_cast<std::size_t>(gridCol_.position);
}

std::shared_ptr<const BlzTVData::Replay> BlzTV::selected()
{
	return data_.open_folder() ? data_.replay(selected_index()) : nullptr;
}

BlzTV::InputResult BlzTV::input(int32_t player)
{
	InputResult result;
	if (switching())
		return result;
	const menuplayercmd_t &cmd = menucmd[player];
	const int32_t u = cmd.vertical, l = cmd.horizontal;
	bool moved = false;
	switch (mode_)
	{
	case kFolders:
		folderRow_ += u;
		moved = u != 0;
		break;
	case kGrid:
		gridRow_ += u;
		gridCol_ += l;
		if (u != 0 || l != 0)
		{
			dashTextScroll_.start_at(gametic + 24);
			moved = true;
		}
		break;
	// Up, down and confirm are left to the menu's own buttons here; pass makes M_HandleBlzTV
	// return false.
	case kReplay:
		result.pass = true;
		if (u != 0)
			buttonPoke_.start_at(gametic);
		break;
	case kStandings:
	{
		standingsRow_ += u;
		// Works out the position before wrapping, to skip the scroll on a jump between the ends.
		// With 5 positions, going down from 4 gives 0 - 1 = -1, and going up from 0 gives 4 + 1 =
		// 5; both are out of range. It follows the += because that restarts the scroll.
		const int32_t before = standingsRow_.position - standingsRow_.change;
		if (u != 0 && (before < 0 || before > std::max(standings_rows(), 1) - 1))
			standingsScroll_.end_at(gametic);
		moved = u != 0;
		break;
	}
	}

	auto beep = [&](int32_t sound) {
		result.play = true;
		result.sound = sound;
	};
	if (M_MenuConfirmPressed(player) && mode() != kReplay)
	{
		// select() has only scheduled the switch, so mode() still names the view where the button
		// was pressed: opening a replay and opening a folder sound different.
		if (select())
			beep(mode() == kGrid ? sfx_s0421 : sfx_s0413);
		else
		{
			beep(sfx_fail);
			if (mode() == kGrid)
				selectShake_.start_at(gametic);
		}
	}
	else if (M_MenuBackPressed(player))
	{
		// Overrides the replay view's pass, so that the same press is not handled a second time by
		// the menu.
		result.pass = false;
		back();
		if (moved)
			beep(sfx_s0413);
	}
	else if (M_MenuButtonPressed(player, MENUBTN_R) && mode() == kFolders)
		data_.set_sort((data_.sort() + 1) % 3);
	else if (moved)
		beep(sfx_s0413);
	return result;
}

bool BlzTV::select()
{
	const uint32_t t = gametic;
	switch (mode())
	{
	case kFolders:
	{
		if (data_.folders().empty())
			return false;
		data_.open(static_cast<std::size_t>(folderRow_.position));
		// Restores the grid cursor that back() stored in the folder.
		if (const BlzTVData::Folder *folder = data_.open_folder())
		{
			gridCol_.position = folder->column;
			gridRow_.position = folder->row;
		}
		folderSlide_.start_at(t);
		dashSlide_.start_at(t + 6);
		// Read after start_at, which has just set the length. The grid takes over when the slide
		// is done, and input() ignores the player until then.
		const uint32_t s = t + folderSlide_.length;
		gridFade_.start_at(s);
		gridPowerOn_.start_at(s);
		dashTextSlide_.end_at(s + 16 + 2);
		dashTextScroll_.start_at(dashTextSlide_.end() + 4);
		switch_to(kGrid, s);
		return true;
	}
	case kGrid:
	{
		const std::shared_ptr<const BlzTVData::Replay> replay = selected();
		// An empty cell or an invalid replay is refused; input() then plays the failure sound and
		// shakes the selection.
		if (!replay || replay->invalid)
			return false;
		M_BlzTV_SetFavoriteLabel(favorited());
		dashTextSlide_.start_at(t);
		// The move lasts longer the further right the picture starts: 1 times the duration from
		// column 0, 1.75 from column 1, 2.5 from column 2.
		photoMove_.start_at(t + 8, 1.f + 0.75f * static_cast<float>(gridCol_.position));
		uint32_t s = photoMove_.end();
		photoSize_.start_at(s);
		s += 4;
		infoSlide_.start_at(s);
		buttonSlide_.start_at(s);
		titleScroll_.start_at(s + 6);
		gridPowerOn_.end_at(s);
		gridFade_.end_at(gridPowerOn_.end());
		switch_to(kReplay, s);
		itemOn = 0;
		return true;
	}
	case kStandings: back(); return true;
	default: return false;
	}
}

void BlzTV::back()
{
	const uint32_t t = gametic;
	switch (mode())
	{
	// Leaving the screen can destroy this object through M_QuitBlzTV, so nothing after this call,
	// here or in input(), may use a member.
	case kFolders: M_GoBack(0); break;
	case kGrid:
	{
		if (BlzTVData::Folder *folder = data_.open_folder())
		{
			folder->column = gridCol_.position;
			folder->row = gridRow_.position;
		}
		dashTextSlide_.start_at(t);
		gridPowerOn_.start_at(t, 0.5f);
		gridFade_.end_at(t + 8);
		uint32_t s = gridFade_.end();
		dashSlide_.start_at(s);
		folderSlide_.start_at(s);
		s += 8;
		switch_to(kFolders, s);
		break;
	}
	case kReplay:
	{
		infoSlide_.start_at(t, 0.5f);
		buttonSlide_.start_at(t, 0.5f);
		uint32_t s = t + 3;
		gridPowerOn_.start_at(s, 0.25f);
		gridFade_.start_at(s);
		photoSize_.start_at(s);
		s += 4;
		photoMove_.end_at(s);
		dashTextSlide_.end_at(s);
		dashTextScroll_.start_at(dashTextSlide_.end() + 4);
		switch_to(kGrid, s);
		break;
	}
	case kStandings:
		buttonSlide_.start_at(t, 0.875f);
		switch_to(kReplay, t + 5);
		break;
	}
}

void BlzTV::standings()
{
	// Set directly instead of through +=, which would restart the scroll.
	standingsRow_.position = 0;
	buttonSlide_.start_at(gametic);
	switch_to(kStandings, gametic + 6);
}

void BlzTV::watch() const
{
	if (!data_.ref(selected_index()))
		return;
	// The path is copied and the current menu remembered before M_ClearMenus, since closing the
	// menus can destroy this object; the lines after it use no members.
	const std::string path = data_.replay_path(selected_index()).string();
	restoreMenu = currentMenu;
	M_ClearMenus(false);
	demo.addmissingfiles = true;
	demo.forceplay = false;
	G_DoPlayDemoEx(path.c_str(), LUMPERROR);
}

void BlzTV::erase()
{
	if (!data_.ref(selected_index()))
		return;
	const int32_t before = mode_;
	if (data_.erase(selected_index()))
	{
		// A true result from the data sends the browser back to the folder list, and the step of 0
		// wraps the folder cursor in case the list has become shorter.
		folderRow_ += 0;
		mode_ = kFolders;
	}
	else
		mode_ = kGrid;
	previous_mode_ = before;
	// Makes the change immediate: no tic is below 0, so mode() gives the new view at once and no
	// animation is awaited.
	switch_tic_ = 0;
}

void BlzTV::toggle_favorite()
{
	if (!data_.ref(selected_index()))
		return;
	data_.toggle_favorite(selected_index());
	M_BlzTV_SetFavoriteLabel(favorited());
	favoritePop_.start_at(gametic);
}

bool BlzTV::favorited() const
{
	return data_.open_folder() && data_.favorite(selected_index());
}

} // namespace yrvo::menus::blz_tv

// ---------------------------------------------------------------- the menu screen

using yrvo::menus::blz_tv::BlzTV;

// Exists from M_BlzTV until M_QuitBlzTV or M_ResetBlzTV; the menu callbacks test it because it is
// null at other times.
std::unique_ptr<BlzTV> g_blz_tv;

namespace
{
void M_WatchReplay(int32_t)
{
	if (g_blz_tv)
		g_blz_tv->watch();
}

void M_ReplayStandings(int32_t)
{
	if (g_blz_tv)
		g_blz_tv->standings();
}

void M_ReplayGoBack(int32_t)
{
	if (g_blz_tv)
		g_blz_tv->back();
}

// The favorite row has to stay at index 2, where M_BlzTV_SetFavoriteLabel and M_ResetBlzTV rewrite
// its text by position.
menuitem_t EXTRAS_BlzTV[] = {
	{MIK_CALL | MID_TEXT, "WATCH REPLAY", nullptr, nullptr, M_WatchReplay},
	{MIK_CALL | MID_TEXT, "STANDINGS", nullptr, nullptr, M_ReplayStandings},
	{MIK_CALL | MID_TEXT, "FAVORITE", nullptr, nullptr, M_FavoriteReplay},
	{MIK_SPACER, nullptr},
	{MIK_CALL | MID_TEXT, "DELETE REPLAY", nullptr, nullptr, M_DeleteReplay},
	{MIK_SPACER, nullptr},
	{MIK_CALL | MID_TEXT, "GO BACK", nullptr, nullptr, M_ReplayGoBack},
};
} // namespace

menudef_t EXTRAS_BlzTVDef = {static_cast<int16_t>(std::size(EXTRAS_BlzTV)), &EXTRAS_MainDef, 0, EXTRAS_BlzTV, 30, 80, 0,
	0, 0, "REPLAY", 41, 1, M_DrawBlzTV, nullptr, nullptr, nullptr, M_QuitBlzTV, M_HandleBlzTV};

void M_BlzTV(int32_t)
{
	// Created before the menu is set up, so the screen's callbacks find it. A new object also
	// means that cursors and the open folder start afresh on each visit.
	g_blz_tv = std::make_unique<BlzTV>();
	M_SetupNextMenu(&EXTRAS_BlzTVDef, false);
	DRPC_UpdatePresence();
}

void M_DrawBlzTV()
{
	if (g_blz_tv)
		g_blz_tv->draw();
}

bool M_HandleBlzTV(int32_t)
{
	if (!g_blz_tv)
		return false;
	const BlzTV::InputResult result = g_blz_tv->input(0);
	if (result.pass)
		return false;
	if (result.play)
	{
		S_StartSound(nullptr, result.sound);
		M_SetMenuDelay(0);
	}
	return true;
}

bool M_QuitBlzTV()
{
	g_blz_tv.reset();
	return true;
}

void M_FavoriteReplay(int32_t)
{
	if (!g_blz_tv)
		return;
	g_blz_tv->toggle_favorite();
	S_StartSound(nullptr, sfx_s0284);
}

// Nothing is deleted yet; that waits for M_DeleteReplayChoice to receive the answer 1.
void M_DeleteReplay(int32_t)
{
	M_StartMessage("Blz TV", "Are you sure you want to\ndelete this replay?\n\n\x85This cannot be undone.\n",
		M_DeleteReplayChoice, MM_YESNO);
	S_StartSound(nullptr, sfx_skid);
}

void M_DeleteReplayChoice(int32_t answer)
{
	if (answer != 1 || !g_blz_tv)
		return;
	g_blz_tv->erase();
	S_StartSound(nullptr, sfx_monch);
}

void M_BlzTV_SetFavoriteLabel(bool favorite)
{
	EXTRAS_BlzTV[2].text = favorite ? "UNFAVORITE" : "FAVORITE";
}

void M_BlzTV_RefreshButtonLabels()
{
	// Without a browser the test short-circuits and the label becomes FAVORITE.
	M_BlzTV_SetFavoriteLabel(g_blz_tv && g_blz_tv->favorited());
}

void M_ResetBlzTV()
{
	g_blz_tv.reset();
	EXTRAS_BlzTV[2].text = "FAVORITE";
	EXTRAS_BlzTVDef.lastitem = 0;
}
