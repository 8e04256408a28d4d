// The connection screen: what a joining player sees while the client finds the
// server, checks, fetches and loads its add-ons and waits to join, with the
// download and full-server boxes over it.
#include "menus/k_menu_connect.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

#include "core/i_time.h"
#include "menus/k_menu.h"
#include "menus/m_menu.h"
#include "net/d_clisrv.h"
#include "net/d_clisrv_join.h"
#include "net/d_netfil.h"
#include "resources/filesrch.h"
#include "screen/screen.h"
#include "screen/v_video.h"

namespace
{
// Draws the joining client's progress afresh from shared network state and keeps nothing between
// frames. CL_DrawConnectionStatus picks a view by cl_mode: a count of add-on files, the running
// download, or a moving bar with one line of text for the other modes. The file views read the
// list through NeededFiles, and the moving bar takes its phase from the clock. The message box
// goes on last so that it covers the rest.
constexpr int32_t kCentre = 160, kBarWidth = 256, kBarHeight = 8, kBarX = kCentre - kBarWidth / 2;
constexpr uint32_t kTextFlags = 0;

std::span<const fileneeded_t> NeededFiles()
{
	// The clamp gives an empty list for a negative count and stops at MAXFILENEEDED for one that
	// is too large.
	return {fileneeded, static_cast<std::size_t>(std::clamp(fileneedednum, 0, MAXFILENEEDED))};
}

// A bar filled to done/total (nothing filled when the total is unknown).
void DrawBar(int32_t y, uint64_t done, uint64_t total)
{
	V_DrawFill(kBarX, y, kBarWidth, kBarHeight, 111);
	if (total == 0)
		return;
	// The product is taken in 64 bits before dividing, since 20 MB times 256 no longer fits in 32.
	// Done is capped at total, so the fill cannot run past the bar: 3 of 4 fills 192 of 256
	// pixels.
	const auto filled = static_cast<int32_t>(std::min<uint64_t>(done, total) * kBarWidth / total);
	V_DrawFill(kBarX, y, filled, kBarHeight, 96);
}

// Sixteen cells walking through one palette ramp of 16 colours.
void DrawAnimatedBar(int32_t y, int32_t ramp)
{
	// The colours shift by one cell every 4 tics. The mask wraps within the ramp: at step 3, cell
	// 14 shows colour 1.
	const auto step = static_cast<int32_t>(I_GetTime() / 4);
	for (int32_t cell = 0; cell < 16; cell++)
		V_DrawFill(kBarX + cell * (kBarWidth / 16), y, kBarWidth / 16, kBarHeight, ramp + ((cell + step) & 15));
}

void DrawFileCount(int32_t y, const char *title, filestatus_t reached, bool any)
{
	// With any set, reached is ignored and every file that has left FS_UNCHECKED counts. Two such
	// files out of five show as 2/5 and fill 102 pixels.
	const std::span<const fileneeded_t> files = NeededFiles();
	const auto count = static_cast<uint32_t>(std::count_if(files.begin(), files.end(),
		[&](const fileneeded_t &f) { return any ? f.status != FS_UNCHECKED : f.status == reached; }));
	V_DrawCenteredString(kCentre, y - 12, kTextFlags, title);
	DrawBar(y, count, files.size());
	char line[32];
	std::snprintf(line, sizeof line, " %2u/%2u Files", count, static_cast<unsigned>(files.size()));
	V_DrawCenteredString(kCentre, y + 12, kTextFlags, line);
}

const fileneeded_t *Receiving()
{
	// Takes the first file in flight whose size is known. Null covers the gaps between files, when
	// DrawDownload falls back to the waiting bar.
	for (const fileneeded_t &f : NeededFiles())
		if (f.status == FS_DOWNLOADING && f.totalsize != UNKNOWNFILESIZE)
			return &f;
	return nullptr;
}

void DrawDownload(int32_t y, bool direct)
{
	const fileneeded_t *file = Receiving();
	if (!file)
	{
		DrawAnimatedBar(y, 0xA0);
		V_DrawCenteredString(kCentre, y - 12, kTextFlags, "Waiting to download files...");
		return;
	}
	char line[96];
	// The literal is split after the colour code because D is a hex digit and would be read as
	// part of the escape.
	std::snprintf(line, sizeof line, "%s downloading",
		direct ? "\x85"
				 "Direct"
			   : "\x82"
				 "HTTP");
	V_DrawCenteredString(kCentre, y - 36, kTextFlags, line);
	const char *name = file->filename;
	const std::size_t length = std::strlen(name);
	// A long name keeps its first 14 and last 10 characters, which with the dots makes 27 and
	// leaves the extension readable.
	if (length > 27)
		std::snprintf(line, sizeof line, "\"%.14s...%.10s\"", name, name + length - 10);
	else
		std::snprintf(line, sizeof line, "\"%.27s\"", name);
	V_DrawCenteredString(kCentre, y - 24, kTextFlags, line);
	DrawBar(y - 12, file->currentsize, file->totalsize);
	std::snprintf(line, sizeof line, " %4uK/%4uK", file->currentsize / 1024, file->totalsize / 1024);
	V_DrawCenteredString(kCentre, y - 2, kTextFlags, line);
	V_DrawCenteredString(kCentre, y + 14, kTextFlags, "Overall Download Progress");
	DrawBar(y + 26, downloadcompletedsize, totalfilesrequestedsize);
	// Totals from 10 MB up are shown in whole megabytes. Both formats take the same arguments in
	// the same order, so a change to one must be made to the other.
	const bool mega = totalfilesrequestedsize >= 10 * 1024 * 1024;
	const uint64_t unit = mega ? 1024 * 1024 : 1024;
	std::snprintf(line, sizeof line, mega ? " %4uM/%4uM  %2u/%2u Files" : " %4uK/%4uK  %2u/%2u Files",
		static_cast<unsigned>(downloadcompletedsize / unit), static_cast<unsigned>(totalfilesrequestedsize / unit),
		downloadcompletednum, totalfilesrequestednum);
	V_DrawCenteredString(kCentre, y + 36, kTextFlags, line);
}

const char *StateLine()
{
	switch (cl_mode)
	{
	case CL_ASKJOIN:
	case CL_WAITJOINRESPONSE: return CL_ServerIsFull() ? "Server full, waiting for a slot..." : "Requesting to join...";
	case CL_SETUPFILES: return "Configuring addons...";
	case CL_DOWNLOADSAVEGAME: return "Waiting to download game state...";
	case CL_PREPAREHTTPFILES: return "Waiting to download files...";
	case CL_ABORTED:
	case CL_ASKFULLFILELIST:
	case CL_CONFIRMCONNECT: return "";
	default: return "Attempting to connect...";
	}
}

void DrawOtherStates(int32_t y)
{
	DrawAnimatedBar(y, cl_mode == CL_SEARCHING ? 0x20 : 0x60);
	V_DrawCenteredString(kCentre, y - 12, kTextFlags, StateLine());
	// The advice appears once the search has lasted 15 seconds; the other modes sharing this view
	// do not show it.
	if (cl_mode != CL_SEARCHING || I_GetTime() - CL_FirstConnectAttemptTime() < 15 * TICRATE)
		return;
	V_DrawCenteredString(kCentre, 16, kTextFlags | V_YELLOWMAP, "This is taking much longer than usual.");
	V_DrawCenteredString(kCentre, 28, kTextFlags, "Are you sure you've got the right IP?");
	char hint[64];
	std::snprintf(hint, sizeof hint, "The host may need to forward port %.8s UDP.", CL_ServerPortName());
	V_DrawCenteredString(kCentre, 40, kTextFlags, hint);
}
} // namespace

void CL_DrawConnectionStatus()
{
	if (cl_mode != CL_DOWNLOADFILES && cl_mode != CL_DOWNLOADSAVEGAME)
		M_DrawMenuBackground();
	if (!menuactive)
		V_DrawFadeScreen(0xFF00, 16);
	constexpr int32_t kBarY = 148;
	V_DrawCenteredString(kCentre, 184, kTextFlags, "Press \xAB or \xAD to abort");
	switch (cl_mode)
	{
	case CL_CHECKFILES: DrawFileCount(kBarY, "Checking server addons...", FS_UNCHECKED, true); break;
	case CL_LOADFILES: DrawFileCount(kBarY, "Loading server addons...", FS_OPEN, false); break;
	case CL_DOWNLOADFILES: DrawDownload(kBarY, true); break;
	case CL_DOWNLOADHTTPFILES: DrawDownload(kBarY, false); break;
	default: DrawOtherStates(kBarY); break;
	}
	// M_DrawMenuMessage draws nothing by itself when no message is active.
	if (cl_mode == CL_CONFIRMCONNECT)
		M_DrawMenuMessage();
}
