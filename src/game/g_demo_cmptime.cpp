// Comparing the time slots of two time-attack replays.
#include <cstring>

#include "console/console.h"
#include "core/m_misc.h"
#include "core/z_zone.h"
#include "game/g_demo.h"
#include "game/g_demo_reader.h"

namespace
{

// The largest value, so an absent time loses to any recorded one in the less-than tests.
constexpr uint32_t NOTIME = 0xFFFFFFFF;

// Looks for a dot after the last slash only: "old.runs/first" gains ".lmp", while "runs/first.bak"
// stays as it is.
std::string WithExtension(const char *name)
{
	std::string path = name;
	const std::size_t slash = path.find_last_of('/');
	const std::size_t dot = path.find('.', slash == std::string::npos ? 0 : slash + 1);
	if (dot == std::string::npos)
		path += ".lmp";
	return path;
}

// Owns the file's zone block, so each return of G_CmpDemoTime frees both files.
struct filedata_t
{
	uint8_t *data = nullptr;
	std::size_t size = 0;
	~filedata_t() { Z_Free(data); }
};

bool ReadWhole(const std::string &path, filedata_t &file)
{
	if (!FIL_ReadFileOK(path.c_str()))
		return false;
	file.size = FIL_ReadFile(path.c_str(), &file.data);
	return file.data != nullptr;
}

} // namespace

demotimes_status_t G_ReadDemoTimes(const uint8_t *data, std::size_t size, demotimes_t *out)
{
	*out = demotimes_t{0, NOTIME, NOTIME};
	DemoReader r(data, size);
	const uint8_t *magic = r.take(sizeof DEMOMAGIC);
	r.skip(2);
	const uint16_t format = r.u16();
	r.skip(64 + 16);
	const uint8_t *play = r.take(4);
	if (!magic || std::memcmp(magic, DEMOMAGIC, sizeof DEMOMAGIC) != 0 || format < DEMOFORMAT_OLDEST ||
		format > DEMOFORMAT || !play || std::memcmp(play, "PLAY", 4) != 0)
		return demotimes_status_t::invalid;
	r.skiptext(64);
	r.skip(16);
	out->flags = r.u16();
	r.skiptext(32);
	r.skip(1);
	for (uint8_t files = r.u8(); files > 0 && r.ok(); files--)
	{
		r.skiptext(511);
		r.skip(16);
	}
	// The character list takes 22 bytes an entry with 32 bytes behind it, so three entries skip 98
	// bytes.
	r.skip(static_cast<std::size_t>(r.u8()) * 22 + 32);
	if (out->flags & DF_TIMEATTACK)
		out->time = r.u32();
	if (out->flags & DF_BESTLAP)
		out->lap = r.u32();
	if (!r.ok())
	{
		// A cut file keeps its flags, but a half-read slot must not pass for a time.
		out->time = out->lap = NOTIME;
		return demotimes_status_t::truncated;
	}
	return demotimes_status_t::ok;
}

uint8_t G_CmpDemoTime(const char *oldname, const char *newname)
{
	const std::string oldpath = WithExtension(oldname), newpath = WithExtension(newname);
	demotimes_t newer{0, NOTIME, NOTIME}, older{};
	filedata_t newfile, oldfile;
	// A short new file reads as having no time.
	if (ReadWhole(newpath, newfile))
		G_ReadDemoTimes(newfile.data, newfile.size, &newer);
	if (!ReadWhole(oldpath, oldfile))
	{
		CONS_Alert(ALERT_ERROR, "Failed to read file '%s'.\n", oldpath.c_str());
		return 0xFF;
	}
	// A truncated old file goes on with both times absent, so a recorded new time beats it.
	if (G_ReadDemoTimes(oldfile.data, oldfile.size, &older) == demotimes_status_t::invalid)
	{
		CONS_Alert(ALERT_NOTICE, "File '%s' invalid format. It will be overwritten.\n", oldpath.c_str());
		return 0xFF;
	}
	// A new file that could not be read has flags 0 and ends here too.
	if (!(older.flags & newer.flags & DF_ATTACKMASK))
	{
		CONS_Alert(ALERT_NOTICE, "File '%s' not from same game mode. It will be overwritten.\n", oldpath.c_str());
		return 0xFF;
	}
	uint8_t result = 0;
	// Ties fall to the other value: old 3000 with lap 900 against new 3000 with lap 880 sets bit
	// 1, and bit 2 as well when the new replay has DF_BESTLAP.
	if (newer.time < older.time || (newer.time == older.time && newer.lap < older.lap))
		result |= 1;
	if ((newer.flags & DF_BESTLAP) && (newer.lap < older.lap || (newer.lap == older.lap && newer.time < older.time)))
		result |= 2;
	return result;
}
