// The replay browser's data: folders, the open folder's replays, headers,
// favourites and deleting.
#include "menus/k_menu_blztv_data.h"

#include <algorithm>
#include <ctime>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fmt/format.h>

#include "console/command.h"
#include "console/console.h"
#include "core/m_misc.h"
#include "game/d_main.h"
#include "game/g_demo_info.h"
#include "game/g_game.h"
#include "info/info_gametypes.h"
#include "resources/r_skins.h"
#include "state/g_state.h"

namespace fs = std::filesystem;

namespace yrvo::menus::blz_tv
{
// Keeps the browser's model of a replay directory: a sorted list of subfolders, and one cache with
// the files of the folder opened last. Construction loads the favourites and then scans the
// folders; open has to fill the cache before the calls that take a replay index find anything,
// since those indices are positions in its sorted list. Headers are read on first request and stay
// in their entries, failed reads included. Each favourite toggle writes the whole JSON document
// back. Filesystem errors met while listing go to the console and cost only the entry or folder
// concerned, or the rest of that listing.
std::string DateText(TimePoint time, const char *format)
{
	const std::time_t seconds = Clock::to_time_t(std::chrono::time_point_cast<Clock::duration>(time));
	std::tm utc{};
	gmtime_r(&seconds, &utc);
	char text[64];
	// strftime returns 0 when the result does not fit the 64 bytes and leaves the buffer
	// unspecified, so that case gives an empty string.
	return std::strftime(text, sizeof text, format, &utc) ? text : "";
}

namespace
{

void PrintError(const std::string &text)
{
	CONS_Alert(ALERT_ERROR, "Blz TV: %s\n", text.c_str());
}

void PrintError(const fs::filesystem_error &error)
{
	PrintError(fmt::format("{}, path1={}, path2={}", error.what(), error.path1().string(), error.path2().string()));
}

TimePoint ToTimePoint(fs::file_time_type time)
{
	// File times count from the file clock's own epoch. to_sys moves them to the system clock, so
	// that they can be compared and formatted as dates.
	return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::file_clock::to_sys(time));
}

// A file of a version folder as the list holds it.
BlzTVData::ReplayRef Listed(const std::string &folder, const fs::directory_entry &entry)
{
	// The header pointer starts null and replay() fills it later. last_write_time can throw, which
	// open catches for each entry.
	BlzTVData::ReplayRef ref{entry.path().filename().string(), ToTimePoint(entry.last_write_time()), nullptr, {}, {}};
	// The key is relative to the root: folder "v1" and file "a.lmp" give "v1/a.lmp". It is built
	// once here because sorting and drawing look it up repeatedly.
	ref.key = (fs::path(folder) / ref.file_name).string();
	ref.grid_day = DateText(ref.time, kGridDayFormat);
	return ref;
}

// Whether a listed file really lies under the root: a version folder may be a
// link to somewhere else, whose files the browser lists but never deletes.
bool Inside(const fs::path &root, const fs::path &file)
{
	// A path that cannot be resolved counts as outside, so erase leaves its file alone.
	std::error_code error;
	const fs::path base = fs::canonical(root, error);
	if (error)
		return false;
	// Only the parent is resolved, not the file: a link lying in the folder is judged by where the
	// link is, and removing it removes the link, not its target.
	const fs::path real = fs::canonical(file.parent_path(), error);
	if (error)
		return false;
	// Compares whole path components: for base /r/online, /r/online/v2 matches to the end of the
	// base, while /r/online2 stops at the last component and is outside.
	const auto [end, rest] = std::mismatch(base.begin(), base.end(), real.begin(), real.end());
	return end == base.end();
}

const char *const kUnknownGametype = "<Unknown gametype>";

// The name a replay's gametype shows under: a Grand Prix of a prisons
// gametype is a prison break.
std::string_view GametypeName(const gametypedef_t *gametype, bool gp)
{
	if (gp && (gametype->rules & GTR_PRISONS))
		return "Prison Break";
	// A string_view must not be built from a null pointer, hence the fallback. The view points at
	// the gametype's own text and does not copy it.
	return gametype->name ? gametype->name : kUnknownGametype;
}

const gametypedef_t *GametypeAt(int32_t number)
{
	// A number out of range gives null, which the header reader shows as the unknown gametype.
	if (number < 0 || number >= numgametypes || number > MAXGAMETYPES)
		return nullptr;
	return gametypes[number];
}

// A gear byte: the signed gear (-1 automatic) with 0x40 added in encore. An
// automatic gear reads 0xFF, which carries no encore bit of its own.
BlzTVData::Race RaceDetails(const menudemo_t &record)
{
	BlzTVData::Race race;
	race.laps = record.numlaps;
	// The signed cast turns 0xFF into -1, so the sign test below keeps an automatic gear from
	// being read as encore.
	const int8_t speed = static_cast<int8_t>(record.kartspeed);
	int32_t gear = -1;
	if (speed >= 0)
	{
		// 0x42, for example, gives gear 2 with encore on.
		gear = speed & ~0x40;
		race.encore = (speed & 0x40) != 0;
	}
	// Gears -1 to 2 map to entries 0 to 3 of the name table; a larger gear from the file is held
	// at 2 to keep the index in range.
	gear = std::clamp(gear, -1, 2);
	race.speed = kartspeed_cons_t[gear + 1].name;
	return race;
}

} // namespace

nlohmann::json ParseFavorites(std::string_view text)
{
	// With exceptions turned off, a parse failure yields a discarded value. That is not an object,
	// so it falls to the empty document, as does empty text.
	nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
	if (!document.is_object())
		document = nlohmann::json::object();
	// operator[] adds a null member when the key is missing, and the array check below replaces
	// it.
	nlohmann::json &favorites = document["favorites"];
	if (!favorites.is_array())
		favorites = nlohmann::json::array();
	// Keys other than text are no replay's.
	nlohmann::json kept = nlohmann::json::array();
	for (nlohmann::json &key : favorites)
		if (key.is_string())
			kept.push_back(std::move(key));
	favorites = std::move(kept);
	return document;
}

BlzTVData::Title BlzTVData::Title::Split(std::string_view whole)
{
	// Later separators stay in the second part: "Cup - Round - 2" splits into "Cup" and "Round -
	// 2".
	const std::size_t cut = whole.find(" - ");
	if (cut == std::string_view::npos)
		return Title(whole, {});
	return Title(whole.substr(0, cut), whole.substr(cut + 3));
}

std::string BlzTVData::Title::text() const
{
	return second.empty() ? first : fmt::format("{} - {}", first, second);
}

bool BlzTVData::Replay::point_limit() const
{
	return gametype && (gametype->rules & GTR_POINTLIMIT);
}

BlzTVData::Replay LoadReplayHeader(const fs::path &path)
{
	// Guarantees that the longest accepted path and its terminator fit the record, which the
	// memcpy below relies on.
	static_assert(kLongestReplayPath < sizeof menudemo_t::filepath);
	BlzTVData::Replay replay;
	menudemo_t record{};
	const std::string text = path.string();
	if (text.size() > kLongestReplayPath || !M_IsPlainFileName(path.filename().c_str()))
		return replay;
	std::memcpy(record.filepath, text.c_str(), text.size() + 1);
	G_LoadDemoInfo(&record, false);
	if (record.type != MD_LOADED)
		return replay;

	// The title may fill its array without a terminator, and Split reads up to one.
	record.title[sizeof record.title - 1] = '\0';
	replay.title = BlzTVData::Title::Split(record.title);
	replay.map = record.map;
	// Only gametype 0 gets race details; the drawing tests their presence to choose its labels.
	if (record.gametype != 0)
	{
		replay.gametype = GametypeAt(record.gametype);
		if (!replay.gametype)
			replay.gametype_name = kUnknownGametype;
		else if (record.gametype == 2)
			replay.gametype_name = "Sealed Star";
		else
			replay.gametype_name = GametypeName(replay.gametype, record.gp);
	}
	else
	{
		replay.gametype = GametypeAt(0);
		replay.gametype_name = replay.gametype ? GametypeName(replay.gametype, record.gp) : kUnknownGametype;
		replay.race = RaceDetails(record);
	}

	const uint8_t count = std::min<uint8_t>(record.numstandings, std::size(record.standings));
	// The stored count is capped at the array's size, and a ranking of 0 ends the list early.
	for (uint8_t i = 0; i < count && record.standings[i].ranking != 0; i++)
	{
		const menudemostanding_t &slot = record.standings[i];
		BlzTVData::Standing standing;
		standing.name.assign(slot.name, strnlen(slot.name, sizeof slot.name));
		// A skin number this game lacks stays unset, and the drawing then uses its fallback mark.
		if (slot.skin < numskins)
			standing.skin = slot.skin;
		standing.color = slot.color;
		const int32_t value = static_cast<int32_t>(slot.timeorscore);
		// -2 leaves both time and score unset, which is displayed as NO CONTEST. The choice
		// between them needs the gametype set above.
		if (value != -2)
			(replay.point_limit() ? standing.score : standing.time) = value;
		replay.standings.push_back(std::move(standing));
	}
	// Set last, so that each early return above leaves the replay invalid.
	replay.invalid = false;
	return replay;
}

BlzTVData::BlzTVData() : BlzTVData(fs::path(yrvohome) / "media/replay/online") {}

// favorites_path_ is built from root_, so root_ has to stay declared before it in the class.
BlzTVData::BlzTVData(fs::path root) : root_(std::move(root)), favorites_path_(root_ / "favorites.json")
{
	read_favorites();
	try
	{
		scan_folders();
	}
	catch (const fs::filesystem_error &error)
	{
		PrintError(error);
	}
}

void BlzTVData::read_favorites()
{
	std::string text;
	std::error_code error;
	// A missing file sets the error, fails to open below and leaves the text empty.
	const std::uintmax_t size = fs::file_size(favorites_path_, error);
	if (!error && size > kFavoritesLimit)
		PrintError(fmt::format("{} is too large to read", favorites_path_.string()));
	else if (std::ifstream file(favorites_path_, std::ios::binary); file)
		text.assign(std::istreambuf_iterator<char>(file), {});
	// Parsed even when the text is empty, because the const favorites() throws if the document has
	// no such key.
	document_ = ParseFavorites(text);
}

void BlzTVData::save_favorites() const
{
	const std::string text = document_.dump();
	FIL_WriteFile(favorites_path_.c_str(), text.data(), text.size());
}

void BlzTVData::scan_folders()
{
	folders_.clear();
	for (const fs::directory_entry &entry : fs::directory_iterator(root_))
	{
		// Caught per folder, so an unreadable one is reported and left out while the scan goes on.
		try
		{
			if (!entry.is_directory())
				continue;
			Folder folder;
			folder.name = entry.path().filename().string();
			for (const fs::directory_entry &inner : fs::directory_iterator(entry.path()))
			{
				// Counts every entry, subdirectories too. open replaces this with the number of
				// regular files.
				folder.size++;
				folder.time = std::max(folder.time, ToTimePoint(inner.last_write_time()));
			}
			if (folder.size != 0)
				folders_.push_back(std::move(folder));
		}
		catch (const fs::filesystem_error &error)
		{
			PrintError(error);
		}
	}
	sort_folders();
}

void BlzTVData::sort_folders()
{
	auto order = [this](const Folder &a, const Folder &b) {
		switch (sort_)
		{
		case 1: return a.name < b.name;
		case 2: return a.size > b.size;
		default: return a.time > b.time;
		}
	};
	std::sort(folders_.begin(), folders_.end(), order);
}

void BlzTVData::set_sort(int32_t sort)
{
	sort_ = sort;
	sort_folders();
}

void BlzTVData::open(std::size_t index)
{
	// Dropped before the range check, so a bad index leaves no folder open.
	cache_.reset();
	if (index >= folders_.size())
		return;
	Folder &folder = folders_[index];
	cache_ = std::make_unique<Cache>();
	cache_->folder = folder.name;
	try
	{
		for (const fs::directory_entry &entry : fs::directory_iterator(root_ / folder.name))
		{
			try
			{
				if (entry.is_regular_file())
					cache_->replays.push_back(Listed(folder.name, entry));
			}
			catch (const fs::filesystem_error &error)
			{
				PrintError(error);
			}
		}
	}
	catch (const fs::filesystem_error &error)
	{
		PrintError(error);
	}
	std::vector<ReplayRef> &replays = cache_->replays;
	// Favourites come first, and each group runs from newest to oldest.
	std::sort(replays.begin(), replays.end(), [this](const ReplayRef &a, const ReplayRef &b) {
		const bool fa = favorite_index(a).has_value(), fb = favorite_index(b).has_value();
		if (fa != fb)
			return fa;
		return a.time > b.time;
	});
	folder.size = replays.size();
}

void BlzTVData::close()
{
	cache_.reset();
}

BlzTVData::Folder *BlzTVData::open_folder()
{
	if (!cache_)
		return nullptr;
	// Looked up by name because sorting and erasing move the folders. The pointer holds only until
	// the list changes.
	auto it = std::find_if(folders_.begin(), folders_.end(), [&](const Folder &f) { return f.name == cache_->folder; });
	return it == folders_.end() ? nullptr : &*it;
}

const BlzTVData::Folder *BlzTVData::open_folder() const
{
	return const_cast<BlzTVData *>(this)->open_folder();
}

const BlzTVData::ReplayRef *BlzTVData::ref(std::size_t index) const
{
	return index < replay_count() ? &cache_->replays[index] : nullptr;
}

std::shared_ptr<const BlzTVData::Replay> BlzTVData::replay(std::size_t index)
{
	if (index >= replay_count())
		return nullptr;
	ReplayRef &ref = cache_->replays[index];
	// An invalid header is stored as well, so a bad file is not read again on every frame.
	if (!ref.replay)
		ref.replay = std::make_shared<Replay>(LoadReplayHeader(replay_path(index)));
	return ref.replay;
}

fs::path BlzTVData::replay_path(std::size_t index) const
{
	if (index >= replay_count())
		return {};
	return root_ / cache_->folder / cache_->replays[index].file_name;
}

const std::string &BlzTVData::favorite_key(const ReplayRef &ref) const
{
	return ref.key;
}

std::optional<std::size_t> BlzTVData::favorite_index(const ReplayRef &ref) const
{
	const nlohmann::json &list = favorites();
	const std::string &key = favorite_key(ref);
	for (std::size_t i = 0; i < list.size(); i++)
		if (list[i].is_string() && list[i].get_ref<const std::string &>() == key)
			return i;
	return std::nullopt;
}

bool BlzTVData::favorite(std::size_t index) const
{
	const ReplayRef *entry = ref(index);
	return entry && favorite_index(*entry).has_value();
}

void BlzTVData::toggle_favorite(std::size_t index)
{
	const ReplayRef *entry = ref(index);
	if (!entry)
		return;
	if (const std::optional<std::size_t> at = favorite_index(*entry))
		favorites().erase(*at);
	else
		favorites().push_back(favorite_key(*entry));
	save_favorites();
}

bool BlzTVData::erase(std::size_t index)
{
	if (index >= replay_count())
		return false;
	std::error_code error;
	const fs::path path = replay_path(index);
	if (!Inside(root_, path))
		PrintError(fmt::format("{} is not under {}; not deleted", path.string(), root_.string()));
	else if (!fs::remove(path, error) && error)
		PrintError(fmt::format("{}, path1={}, path2=", error.message(), path.string()));
	// Has to come before the entry is removed, because the toggle finds the key through this
	// index.
	if (favorite(index))
		toggle_favorite(index);
	// The entry leaves the list whether or not its file was removed.
	cache_->replays.erase(cache_->replays.begin() + static_cast<std::ptrdiff_t>(index));
	Folder *folder = open_folder();
	if (folder)
		folder->size = cache_->replays.size();
	if (!cache_->replays.empty())
		return false;
	// The pointer difference gives the folder's position. The pointer must not be used after this.
	if (folder)
		folders_.erase(folders_.begin() + (folder - folders_.data()));
	cache_.reset();
	return true;
}

} // namespace yrvo::menus::blz_tv
