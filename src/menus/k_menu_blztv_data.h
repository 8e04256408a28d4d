// The replay browser's data: the version folders under media/replay/online,
// the replay list of the folder that is open, each replay's header read when
// first asked for, the favourites file, and deleting replays.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

struct gametypedef_t;

namespace yrvo::menus::blz_tv
{

using Clock = std::chrono::system_clock;
using TimePoint = std::chrono::time_point<Clock, std::chrono::microseconds>;

// A replay whose path is longer than this is listed but not read.
constexpr std::size_t kLongestReplayPath = 1278;
// A favourites file larger than this is not parsed.
constexpr std::uintmax_t kFavoritesLimit = 1 << 20;

// The favourites document of a file's text: always an object whose
// "favorites" is an array of strings. Text that does not parse, or whose top
// level is not an object, gives an empty document; other keys stay as read.
nlohmann::json ParseFavorites(std::string_view text);

class BlzTVData
{
public:
	struct Standing
	{
		std::string name;
		std::optional<int32_t> skin; // only a skin this game has
		uint16_t color = 0;
		std::optional<int32_t> time;
		std::optional<int32_t> score;
	};

	struct Title
	{
		std::string first, second;

		Title() = default;
		Title(std::string_view first_line, std::string_view second_line) : first(first_line), second(second_line) {}
		// Split at the first " - ".
		static Title Split(std::string_view whole);
		std::string text() const;
	};

	struct Race
	{
		int32_t laps = 0;
		std::string_view speed;
		bool encore = false;
	};

	struct Replay
	{
		bool invalid = true;
		std::vector<Standing> standings;
		uint16_t map = 0;
		Title title;
		const gametypedef_t *gametype = nullptr;
		std::string_view gametype_name;
		std::optional<Race> race;
		bool point_limit() const;
	};

	struct ReplayRef
	{
		std::string file_name;
		TimePoint time;
		std::shared_ptr<Replay> replay;
		std::string key;      // "folder/file", its name in the favourites
		std::string grid_day; // its day as the grid writes it under the picture
	};

	struct Folder
	{
		int32_t column = 0, row = 0; // grid cursor saved when the player left it
		std::size_t size = 0;
		TimePoint time = TimePoint::min();
		std::string name;
	};

	// Scans yrvohome/media/replay/online.
	BlzTVData();
	explicit BlzTVData(std::filesystem::path root);

	const std::filesystem::path &root() const { return root_; }
	std::vector<Folder> &folders() { return folders_; }
	const std::vector<Folder> &folders() const { return folders_; }
	int32_t sort() const { return sort_; }
	// 0 newest first, 1 by name, 2 most replays first.
	void set_sort(int32_t sort);

	// Lists a folder's replays, dropping the list of the folder open before.
	void open(std::size_t folder);
	void close();
	// The open folder, or null.
	Folder *open_folder();
	const Folder *open_folder() const;
	std::size_t replay_count() const { return cache_ ? cache_->replays.size() : 0; }
	const ReplayRef *ref(std::size_t index) const;
	// The header of entry index, read on first use; null past the end.
	std::shared_ptr<const Replay> replay(std::size_t index);
	std::filesystem::path replay_path(std::size_t index) const;

	bool favorite(std::size_t index) const;
	void toggle_favorite(std::size_t index);
	const nlohmann::json &favorites_document() const { return document_; }
	// Deletes entry index's file, its favourite mark and its entry; true when
	// the open folder is now empty, which then leaves the folder list.
	bool erase(std::size_t index);

private:
	struct Cache
	{
		std::string folder;
		std::vector<ReplayRef> replays;
	};

	void read_favorites();
	void save_favorites() const;
	void scan_folders();
	void sort_folders();
	const std::string &favorite_key(const ReplayRef &ref) const;
	std::optional<std::size_t> favorite_index(const ReplayRef &ref) const;
	nlohmann::json &favorites() { return document_["favorites"]; }
	const nlohmann::json &favorites() const { return document_.at("favorites"); }

	std::filesystem::path root_;
	std::filesystem::path favorites_path_;
	nlohmann::json document_;
	std::vector<Folder> folders_;
	std::unique_ptr<Cache> cache_;
	int32_t sort_ = 0;
};

// The day of a time in UTC, written by a strftime format.
std::string DateText(TimePoint time, const char *format);
// The grid's day format ("01 Jan 26").
constexpr const char *kGridDayFormat = "%d %b %y";

// Reads the header of the replay file at path: invalid unless it is a
// readable multiplayer replay of this version.
BlzTVData::Replay LoadReplayHeader(const std::filesystem::path &path);

} // namespace yrvo::menus::blz_tv
