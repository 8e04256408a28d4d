// The replay browser: four views (folder list, grid, replay, standings),
// their cursors and tic-timed animations, the input of local player 1, its
// drawing and its menu screen.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "menus/k_menu_blztv_data.h"

struct menudef_t;

namespace yrvo::menus::blz_tv
{

class BlzTV
{
public:
	enum Mode : int32_t
	{
		kFolders = 0,
		kGrid = 1,
		kReplay = 2,
		kStandings = 3,
	};

	// A run of tics the drawing reads as a fraction.
	struct Animation
	{
		Animation(bool loop, uint32_t tics) : looping(loop), duration(tics), length(tics) {}

		bool looping = false;
		uint32_t duration = 0;
		uint32_t length = 0;
		uint32_t start = 0;

		uint32_t elapsed() const;
		bool running() const;
		// 0 to 1; fallback when a once-animation is not running.
		float progress(float fallback = 1.f) const;
		void start_at(uint32_t tic, float factor = 1.f);
		void end_at(uint32_t tic);
		uint32_t end() const { return start + length; }
		// A cursor's move: a running once-animation carries on from where it was.
		void restart();
	};

	struct Cursor
	{
		std::function<int32_t()> limit;
		int32_t position = 0;
		int32_t change = 0;
		std::vector<Animation *> animations;

		Cursor &operator+=(int32_t step);
	};

	struct InputResult
	{
		bool pass = false;
		bool play = false;
		int32_t sound = 0;
	};

	static constexpr int32_t kColumns = 5;
	// Standings rows beside the picture.
	static constexpr int32_t kStandingsShown = 6;

	BlzTV();
	explicit BlzTV(std::filesystem::path root);

	BlzTVData &data() { return data_; }
	const BlzTVData &data() const { return data_; }
	// The view shown: the one being left until the switch is due.
	int32_t mode() const;
	int32_t target_mode() const { return mode_; }
	bool switching() const;

	InputResult input(int32_t player);
	bool select();
	void back();
	void watch() const;
	void erase();
	void toggle_favorite();
	bool favorited() const;
	void standings();

	int32_t grid_rows() const;
	int32_t standings_rows() const;
	std::size_t selected_index() const;
	std::shared_ptr<const BlzTVData::Replay> selected();

	void draw();

	const Cursor &folder_row() const { return folderRow_; }
	const Cursor &grid_col() const { return gridCol_; }
	const Cursor &grid_row() const { return gridRow_; }
	const Cursor &standings_row() const { return standingsRow_; }
	const Animation &select_shake() const { return selectShake_; }
	const Animation &favorite_pop() const { return favoritePop_; }

private:
	void init_cursors();
	void switch_to(int32_t mode, uint32_t tic);
	void draw_folders();
	void draw_grid();
	void draw_replay(const BlzTVData::Replay &replay);
	void draw_standings(const BlzTVData::Replay &replay);
	void draw_scroll_bar();

	BlzTVData data_;
	int32_t mode_ = kFolders;
	int32_t previous_mode_ = kFolders;
	uint32_t switch_tic_ = 0;

	Animation rowScroll_{false, 4}, folderSlide_{false, 8}, dashSlide_{false, 6}, dashTextSlide_{false, 8},
		dashTextScroll_{true, 420}, gridFade_{false, 4}, gridPowerOn_{false, 16}, selectSlideX_{false, 3},
		selectSlideY_{false, 3}, selectShake_{false, 6}, photoMove_{false, 2}, photoSize_{false, 4},
		infoSlide_{false, 6}, buttonSlide_{false, 6}, buttonPoke_{false, 4}, titleScroll_{true, 840},
		favoritePop_{false, 8}, standingsScroll_{false, 6};

	Cursor folderRow_, gridCol_, gridRow_, standingsRow_;
};

// The screen's time text of a tic count: minutes'seconds"hundredths.
std::string PlayerTimeString(std::optional<int32_t> time);

} // namespace yrvo::menus::blz_tv

extern menudef_t EXTRAS_BlzTVDef;
extern std::unique_ptr<yrvo::menus::blz_tv::BlzTV> g_blz_tv;

// Item routine of the extras menu: opens a fresh browser.
void M_BlzTV(int32_t choice);
void M_DrawBlzTV();
bool M_HandleBlzTV(int32_t choice);
bool M_QuitBlzTV();
void M_FavoriteReplay(int32_t choice);
void M_DeleteReplay(int32_t choice);
void M_DeleteReplayChoice(int32_t answer);
void M_BlzTV_RefreshButtonLabels();
// "UNFAVORITE" on the replay view's favourite row for a favourite, else "FAVORITE".
void M_BlzTV_SetFavoriteLabel(bool favorite);
// Drops the browser; the menu screens' reset calls it.
void M_ResetBlzTV();
