// The add-ons a replay lists: checking them against the loaded ones and adding
// the missing ones.
#include <cstring>

#include "console/con_display.h"
#include "console/console.h"
#include "core/m_misc.h"
#include "game/g_demo_reader.h"
#include "menus/m_menu.h"
#include "net/d_netfil.h"
#include "resources/filesrch.h"
#include "resources/w_wad.h"
#include "world/p_setup.h"

namespace
{

// Same limit as the check's "numwadfiles > 254", so checking and loading give up at the same
// count.
constexpr uint16_t MAXADDONS = 255;

struct listedaddon_t
{
	char name[512];
	const uint8_t *md5;
};

// The next entry of the list; false when the list is cut.
bool ReadEntry(DemoReader &r, listedaddon_t &out)
{
	const std::string name = r.ztext(511);
	// A name that fills all 511 characters leaves its terminating zero unread; without this step
	// the digest would begin one byte early.
	if (r.peek() == 0 && name.size() == 511)
		r.skip(1);
	std::snprintf(out.name, sizeof out.name, "%s", name.c_str());
	out.md5 = r.take(16);
	return r.ok();
}

// The position of the loaded important add-on with that digest among them, or -1.
int32_t ImportantPosition(const uint8_t *md5, int32_t *important)
{
	int32_t found = -1;
	*important = 0;
	// The scan goes on after a match so that important ends as the full count: with gameplay files
	// A, B and C loaded, B's digest returns 1 and sets important to 3.
	for (uint16_t i = mainwads + 1; i < numwadfiles; i++)
	{
		if (!wadfiles[i] || !wadfiles[i]->gameplay)
			continue;
		if (found < 0 && std::memcmp(wadfiles[i]->md5sum, md5, 16) == 0)
			found = *important;
		(*important)++;
	}
	return found;
}

bool Loaded(const uint8_t *md5)
{
	for (uint16_t i = 0; i < numwadfiles; i++)
		if (wadfiles[i] && std::memcmp(wadfiles[i]->md5sum, md5, 16) == 0)
			return true;
	return false;
}

// Looks for the file on disk with the digest; a name that is not one plain file name never is.
filestatus_t FindListed(listedaddon_t &entry)
{
	char path[256];
	if (!M_IsPlainFileName(entry.name) || std::strlen(entry.name) >= sizeof path)
		return FS_NOTFOUND; // a cut name could only find another file
	std::memcpy(path, entry.name, std::strlen(entry.name) + 1);
	const filestatus_t status = findfile(path, entry.md5, true);
	// The located path replaces the listed name, because G_LoadDemoExtraFiles hands entry.name on
	// to be loaded.
	if (status == FS_FOUND)
		std::snprintf(entry.name, sizeof entry.name, "%s", path);
	return status;
}

} // namespace

// Returns 0 when the lists agree, 1 when files are missing, 2 when the order differs, 3 for both,
// 4 when a file can't be added, 5 when more gameplay files are loaded than listed and 6 when the
// list is cut. With quick set the disk is not searched, so 1 then says nothing about a file being
// there.
uint8_t G_CheckDemoExtraFiles(DemoReader &r, bool quick)
{
	if (r.left() == 0)
		return 6;
	uint8_t status = 0;
	const uint8_t count = r.u8();
	int32_t found = 0, important = 0;
	for (uint8_t listed = 0; listed < count; listed++)
	{
		listedaddon_t entry;
		if (!ReadEntry(r, entry))
			return 6;
		const int32_t position = ImportantPosition(entry.md5, &important);
		if (position >= 0)
		{
			// With A and B loaded, a replay listing B then A finds B at position 1 for entry 0,
			// which makes the status 2.
			if (status < 2 && position != listed)
				status += 2;
			found++;
			continue;
		}
		if (!M_IsPlainFileName(entry.name) || numwadfiles > 254)
			status = 4;
		else if (!quick && FindListed(entry) != FS_FOUND)
			status = 4;
		else if (status < 3)
			status |= 1;
	}
	if (status == 0)
	{
		// Counted afresh because an empty list never calls ImportantPosition, which would leave
		// the count at 0 and hide the extra files.
		important = 0;
		for (uint16_t i = mainwads + 1; i < numwadfiles; i++)
			important += wadfiles[i] && wadfiles[i]->gameplay ? 1 : 0;
		if (found < important)
			status = 5;
	}
	return status;
}

void G_LoadDemoExtraFiles(DemoReader &r)
{
	const uint8_t count = r.u8();
	bool toomany = false, errors = false;
	for (uint8_t listed = 0; listed < count && r.ok(); listed++)
	{
		listedaddon_t entry;
		// ReadEntry stands first so that skipped entries are still consumed and the reader ends
		// behind the list.
		if (!ReadEntry(r, entry) || toomany || Loaded(entry.md5))
			continue;
		if (numwadfiles >= MAXADDONS)
		{
			CONS_Alert(ALERT_WARNING, "Too many files loaded to add anymore for demo playback\n");
			if (!consoleready)
				M_StartMessage("Demo Playback",
					"There are too many files loaded to add this demo's addons.\n\nDemo playback may desync.\n");
			toomany = true;
			continue;
		}
		const char *shown = entry.name;
		char original[512];
		std::snprintf(original, sizeof original, "%s", entry.name);
		switch (FindListed(entry))
		{
		case FS_FOUND: P_PartialAddWadFile(entry.name); break;
		case FS_NOTFOUND:
			CONS_Alert(ALERT_NOTICE, "You do not have a copy of %s\n", original);
			errors = true;
			break;
		case FS_MD5SUMBAD:
			CONS_Alert(ALERT_NOTICE, "Checksum mismatch on %s\n", original);
			errors = true;
			break;
		default:
			CONS_Alert(ALERT_NOTICE, "Unknown error finding file %s\n", shown);
			errors = true;
			break;
		}
	}
	if (errors && !consoleready)
		M_StartMessage("Demo Playback",
			"There were errors trying to add this demo's addons. Check the console for more "
			"information.\n\nDemo playback may desync.\n");
	// Set up once after the whole list, not after each file.
	if (partadd_stage != -1)
		P_MultiSetupWadFiles(true);
}
