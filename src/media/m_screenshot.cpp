/*
 * Writes captured frames to disk as single PNG shots or as a movie. Two shared variables decide
 * what happens to a frame: takescreenshot asks for one shot, moviemode names the running movie.
 * The presenter calls the functions installed by M_InstallCaptureHooks; M_SaveFrame routes the
 * pixels by moviemode to the GIF, aPNG or video writer, or to SaveShot, which writes single shots
 * too. The legacy OpenGL path enters at M_SaveLegacyFrame and reads its own pixels back. File
 * names come from Newsnapshotfile in one shared buffer, so callers use or copy the name before the
 * next search.
 */
#include "media/m_screenshot.h"

#include <png.h>
#include <unistd.h>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "core/build_info.h"
#include "core/i_time.h"
#include "core/version.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "hardware/hw_main.h"
#include "hwr2/screen_capture.h"
#include "math/tables.h"
#include "media/m_anigif.h"
#include "media/m_apng.h"
#include "media/m_avrecorder.h"
#include "menus/k_menu.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "screen/screen.h"
#include "sdl/i_services.h"
#include "sdl/i_video.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"

bool takescreenshot = false;
int32_t moviemode = 0;

namespace
{

// The last game tic each path passed a frame on: one frame per tic.
uint32_t gif_gate = UINT32_MAX, series_gate = UINT32_MAX, legacy_gate = UINT32_MAX;

// A shot's file name: the slot's digits and the extension go in place of the X's and "exte".
constexpr char kSnapshotTemplate[] = "quelvarineXXXX.exte";
char snapshot_name[sizeof kSnapshotTemplate] = "quelvarineXXXX.exte";

bool UsedSlot(const std::string &folder)
{
	return access((folder + "/" + snapshot_name).c_str(), W_OK) == 0;
}

// Slot 7 turns the digits into 0007. The terminator that snprintf adds lands on the dot at offset
// 14, so the dot is put back; without that the name would end after the digits.
void WriteSlot(int32_t slot)
{
	std::snprintf(snapshot_name + 10, 5, "%04d", static_cast<int>(slot));
	snapshot_name[14] = '.';
}

// Makes "media" and the kind folder under the home folder; they may be there.
void MakeFolders(const std::string &folder)
{
	std::string path = folder;
	// The trailing slash has to go first, or rfind would find it, the kind folder would be taken
	// for its own parent and "media" would not be made.
	while (!path.empty() && path.back() == '/')
		path.pop_back();
	const std::size_t kind = path.rfind('/');
	if (kind == std::string::npos)
		return;
	I_mkdir(path.substr(0, kind).c_str(), 0755);
	I_mkdir(path.c_str(), 0755);
}

std::string ScreenshotFolder()
{
	return std::string(yrvohome) + "/media/screenshots/";
}

std::string MovieFolder(int32_t mode)
{
	const char *kind = mode == 2 ? "gifs" : mode == 4 ? "movies" : "slideshows";
	return std::string(yrvohome) + "/media/" + kind + "/";
}

std::string Joined(const std::string &folder, const char *name)
{
	return folder + "/" + name;
}

// The level's title as the screenshot's text tells it: title, zone, act.
std::string MapnameText()
{
	if (gamestate != GS_LEVEL || gamemap < 1 || gamemap > nummapheaders || !mapheaderinfo[gamemap - 1])
		return "Unknown";
	const mapheader_t &header = *mapheaderinfo[gamemap - 1];
	if (!header.lvlttl[0])
		return "Unknown";
	std::string zone;
	// LF_NOZONE drops the zone word; otherwise the header's own zone title is used, or plain
	// "Zone" when it has none. A level titled "Emerald" with act 2 gives "Emerald Zone 2", with
	// act 0 "Emerald Zone". The whole is cut to 47 characters.
	if (!(header.levelflags & LF_NOZONE))
		zone = header.zonttl[0] ? std::string(" ") + header.zonttl : std::string(" Zone");
	const std::string act = header.actnum ? " " + std::to_string(header.actnum) : std::string();
	char text[48];
	std::snprintf(text, sizeof text, "%s%s%s", header.lvlttl, zone.c_str(), act.c_str());
	return text;
}

// Position of the first local player in whole units. The shift drops the fraction and rounds down,
// so -1.5 is written as -2. Outside a level, with a player number out of range or without a mobj,
// the answer is "Unknown".
std::string LocationText()
{
	if (gamestate != GS_LEVEL || g_localplayers[0] < 0 || g_localplayers[0] >= MAXPLAYERS)
		return "Unknown";
	const mobj_t *mo = players[g_localplayers[0]].mo;
	if (!mo)
		return "Unknown";
	char text[64];
	std::snprintf(text, sizeof text, "X:%d Y:%d Z:%d A:%d", static_cast<int>(mo->x >> FRACBITS),
		static_cast<int>(mo->y >> FRACBITS), static_cast<int>(mo->z >> FRACBITS),
		static_cast<int>(AngleFixed(mo->angle) >> FRACBITS));
	return text;
}

const char *RenderModeText()
{
	return rendermode == render_soft ? "Software" : rendermode == render_opengl ? "OpenGL" : "None";
}

void PNG_error(png_structp png, png_const_charp message)
{
	// libpng jumps back to M_SavePNG, which removes the half-made file; the game goes on.
	CONS_Debug(DBG_RENDER, "libpng error at %p: %s\n", static_cast<void *>(png), message);
}

void PNG_warn(png_structp png, png_const_charp message)
{
	CONS_Debug(DBG_RENDER, "libpng warning at %p: %s\n", static_cast<void *>(png), message);
}

// These keys and the values from TextsNow are paired by position, and PngTexts takes its length
// from this list. A key added at the end without a value would get an empty text; a reordering on
// one side only would mislabel the chunks.
constexpr const char *kTextKeys[] = {"Title", "Description", "Playername", "Mapnum", "Mapname", "Location", "Interface",
	"Render Mode", "Revision", "Build Date", "Build Time"};
using PngTexts = std::array<std::string, std::size(kTextKeys)>;

PngTexts TextsNow()
{
	return {APPLICATION " " VERSIONSTRING, APPLICATION " Screenshot", cv_playername[0].string, "Unknown", MapnameText(),
		LocationText(), "SDL", RenderModeText(), std::string(BUILD_Revision()).substr(0, 39),
		std::string(BUILD_Date()).substr(0, 39), std::string(BUILD_Time()).substr(0, 39)};
}

// libpng's write of one picture into an open file. A library error jumps back
// to the caller's set-up, so nothing here owns anything to release.
void WritePicture(png_structp png, png_infop info, std::FILE *file, const uint8_t *data, int width, int height,
	const uint8_t *palette, const PngTexts &texts)
{
	png_init_io(png, file);
	png_set_compression_level(png, cv_zlib_level.value);
	png_set_compression_mem_level(png, cv_zlib_memory.value);
	png_set_compression_window_bits(png, cv_zlib_window_bits.value);
	// Bytes per row in the caller's buffer, without padding: a row of 320 pixels takes 960 bytes
	// as RGB and 320 as palette indices, so row 2 of the RGB picture starts at byte 1920.
	std::size_t rowbytes = static_cast<std::size_t>(width) * 3;
	if (palette)
	{
		rowbytes = static_cast<std::size_t>(width);
		png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
			PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
		png_write_info_before_PLTE(png, info);
		png_color colors[256];
		for (int i = 0; i < 256; i++)
			colors[i] = {palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]};
		png_set_PLTE(png, info, colors, 256);
		png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
		png_set_compression_strategy(png, 0);
	}
	else
	{
		png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
			PNG_FILTER_TYPE_DEFAULT);
		png_set_compression_strategy(png, 1);
	}
	png_text chunks[std::size(kTextKeys)] = {};
	for (std::size_t i = 0; i < std::size(kTextKeys); i++)
	{
		chunks[i].compression = PNG_TEXT_COMPRESSION_zTXt;
		chunks[i].key = const_cast<char *>(kTextKeys[i]);
		chunks[i].text = const_cast<char *>(texts[i].c_str());
		chunks[i].text_length = texts[i].size();
	}
	png_set_text(png, info, chunks, static_cast<int>(std::size(kTextKeys)));
	png_write_info(png, info);
	for (int y = 0; y < height; y++)
		png_write_row(png, data + static_cast<std::size_t>(y) * rowbytes);
	png_write_end(png, info);
}

// Writes one shot, asked for singly or as part of a series. In OpenGL mode HWR_Screenshot gets
// just the path and rgb is ignored, so it may be null; in the other modes a null rgb counts as a
// failed save.
void SaveShot(uint32_t width, uint32_t height, const uint8_t *rgb, bool announce)
{
	const std::string folder = ScreenshotFolder();
	MakeFolders(folder);
	const char *name = Newsnapshotfile(folder.c_str(), "png");
	bool saved = false;
	if (!name)
		CONS_Alert(ALERT_ERROR, "Couldn't create screen shot in %s (all 10000 slots used!)\n", folder.c_str());
	else
	{
		const std::string file = name;
		if (rendermode == render_opengl)
			saved = HWR_Screenshot(Joined(folder, file.c_str()).c_str());
		else
			saved = rgb &&
				M_SavePNG(Joined(folder, file.c_str()).c_str(), rgb, static_cast<int>(width), static_cast<int>(height),
					nullptr);
		if (saved && announce)
			CONS_Printf("Screen shot %s saved in %s\n", file.c_str(), folder.c_str());
		else if (!saved)
			CONS_Alert(ALERT_ERROR, "Couldn't create screen shot %s in %s\n", file.c_str(), folder.c_str());
	}
	// One failed shot ends a screenshot series; otherwise the next tic would search, fail and
	// alert again.
	if (!saved && moviemode == 3)
	{
		moviemode = 0;
		CONS_Printf("Movie mode disabled.\n");
	}
}

// moviemode becomes 2 only once the file is open, so M_SaveFrame can hand frames to the GIF writer
// without asking. StartApng and StartVideo keep the same order: name, open, then mode.
void StartGif(const std::string &folder)
{
	const char *name = Newsnapshotfile(folder.c_str(), "gif");
	if (!name)
	{
		CONS_Alert(ALERT_ERROR, "Couldn't create GIF: no slots open in %s\n", folder.c_str());
		return;
	}
	if (!GIF_open(Joined(folder, name).c_str()))
	{
		CONS_Alert(ALERT_ERROR, "Couldn't create GIF: error creating %s in %s\n", name, folder.c_str());
		return;
	}
	moviemode = 2;
	CONS_Printf("Movie mode enabled (%s).\n", "GIF");
}

void StartApng(const std::string &folder)
{
	const char *name = Newsnapshotfile(folder.c_str(), "png");
	if (!name)
	{
		CONS_Alert(ALERT_ERROR, "Couldn't create aPNG: no slots open in %s\n", folder.c_str());
		return;
	}
	if (!APNG_open(Joined(folder, name).c_str()))
	{
		CONS_Alert(ALERT_ERROR, "Couldn't create aPNG: error creating %s in %s\n", name, folder.c_str());
		return;
	}
	moviemode = 1;
	CONS_Printf("Movie mode enabled (%s).\n", "aPNG");
}

void StartVideo(const std::string &folder)
{
	const char *extension = M_AVRecorder_GetFileExtension();
	const char *name = Newsnapshotfile(folder.c_str(), extension);
	if (!name)
	{
		CONS_Alert(ALERT_ERROR, "Couldn't create %s file: no slots open in %s\n", extension, folder.c_str());
		return;
	}
	if (!M_AVRecorder_Open(Joined(folder, name).c_str()))
		return;
	moviemode = 4;
	CONS_Printf("Movie mode enabled (%s).\n", M_AVRecorder_GetCurrentFormat());
	M_AVRecorder_PrintCurrentConfiguration();
}

void SaveFrameToRecorder(uint32_t width, uint32_t height, const uint8_t *rgb)
{
	if (M_AVRecorder_IsExpired())
	{
		M_StopMovie();
		return;
	}
	M_AVRecorder_PushFrame(width, height, rgb);
}

// A recording whose file could not be written ends (its writer said why).
void StopFailedMovie()
{
	moviemode = 0;
	CONS_Printf("Movie mode disabled.\n");
}

// The tic gate of one path: true when this tic has not passed a frame yet.
bool PassGate(uint32_t &gate)
{
	// If three frames come in tic 700, the first finds an older value, stores 700 and passes; the
	// other two find 700 and are refused. The start value UINT32_MAX lets the first frame through.
	const uint32_t now = I_GetTime();
	if (gate == now)
		return false;
	gate = now;
	return true;
}

} // namespace

// Bisects between used and free slots, the step halving from 5000 to 1 and then staying there. It
// ends at a free slot whose predecessor is used, or at slot 0. With 0000 to 0002 used it tries
// 5000, 2500, 1250, 625, 313, 157, 79, 40, 21, 12, 8, 6, 5, 4 and returns 3. If the numbering has
// gaps, the result need not be the lowest free slot.
const char *Newsnapshotfile(const char *folder, const char *extension)
{
	std::snprintf(snapshot_name + 15, 5, "%s", extension);
	const std::string base = folder;
	int32_t slot = 5000, step = 5000;
	for (;;)
	{
		WriteSlot(slot);
		int32_t direction;
		if (UsedSlot(base))
			direction = 1;
		else
		{
			if (slot == 0)
				return snapshot_name;
			WriteSlot(slot - 1);
			if (UsedSlot(base))
			{
				// The test of the slot before has overwritten the digits, so they are set back
				// before the name goes out.
				WriteSlot(slot);
				return snapshot_name;
			}
			direction = -1;
		}
		step = step >= -1 && step <= 1 ? 1 : step / 2;
		slot += direction * step;
		// With all slots used the search climbs past 9999 and ends here. The unsigned cast makes a
		// negative slot fail the same test.
		if (static_cast<uint32_t>(slot) > 9999)
			return nullptr;
	}
}

bool M_SavePNG(const char *path, const void *data, int width, int height, const uint8_t *palette)
{
	std::FILE *file = std::fopen(path, "wb");
	if (!file)
	{
		CONS_Debug(DBG_RENDER, "M_SavePNG: Error on opening %s for write\n", path);
		return false;
	}
	// Built before setjmp: a jump over strings constructed after it would skip their destructors.
	const PngTexts texts = TextsNow();
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PNG_error, PNG_warn);
	png_infop info = png ? png_create_info_struct(png) : nullptr;
	volatile bool written = false; // set after the library's last call, read after its jump
	if (!png)
		CONS_Debug(DBG_RENDER, "M_SavePNG: Error on initialize libpng\n");
	else if (!info)
		CONS_Debug(DBG_RENDER, "M_SavePNG: Error on allocate for libpng\n");
	else if (setjmp(png_jmpbuf(png)) == 0)
	{
		WritePicture(png, info, file, static_cast<const uint8_t *>(data), width, height, palette, texts);
		written = true;
	}
	png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
	// fclose writes out the last buffered bytes, so a full disk may show only here. Its result
	// therefore counts towards success, and the file is closed before it is removed.
	const bool closed = std::fclose(file) == 0;
	if (!written || !closed)
	{
		std::remove(path);
		return false;
	}
	return true;
}

// The presenter's capture reads the frame back only while a writer wants it.
void M_InstallCaptureHooks()
{
	// Matched by position: first the two flags, then the writers. The lambdas read the globals at
	// each call, so a request made after installation is seen.
	yrvo::hwr2::capture_hooks = {
		[] { return takescreenshot; },
		[] { return moviemode != 0; },
		M_DoScreenShot,
		M_SaveFrame,
		M_AVRecorder_DrawFrameRate,
		M_SaveLegacyFrame,
	};
	hwr_hooks.save_png = [](const char *path, const uint8_t *rgb, int32_t width, int32_t height) {
		return M_SavePNG(path, rgb, width, height, nullptr);
	};
}

void M_ScreenShot()
{
	takescreenshot = true;
}

void M_StartMovie(int32_t mode)
{
	if (moviemode)
		return;
	const std::string folder = MovieFolder(mode);
	MakeFolders(folder);
	if (rendermode == render_none)
	{
		// A dedicated server has nothing to record: refused, the game goes on.
		CONS_Alert(ALERT_ERROR, "Can't make a movie without a render system\n");
		return;
	}
	switch (mode)
	{
	case 1: StartApng(folder); break;
	case 2: StartGif(folder); break;
	case 3:
		// A series opens no file here; each frame gets its own through SaveShot, so a write
		// failure first shows there.
		moviemode = 3;
		CONS_Printf("Movie mode enabled (%s).\n", "screenshots");
		break;
	case 4: StartVideo(folder); break;
	default: break;
	}
}

void M_StopMovie()
{
	// The mode is cleared only after its writer has closed. When APNG_close or GIF_close returns
	// false, moviemode keeps its value and the movie still counts as running.
	switch (moviemode)
	{
	case 1:
		if (!APNG_close())
			return;
		break;
	case 2:
		if (!GIF_close())
			return;
		break;
	case 3: break;
	case 4: M_AVRecorder_Close(); break;
	default: return;
	}
	moviemode = 0;
	CONS_Printf("Movie mode disabled.\n");
}

void M_ScreenshotTicker()
{
	if (M_MenuButtonPressed(0, MENUBTN_SCREENSHOT))
		M_ScreenShot();
	else if (M_MenuButtonPressed(0, MENUBTN_STARTMOVIE))
	{
		if (moviemode)
			M_StopMovie();
		else
			M_StartMovie(4);
	}
	else if (M_MenuButtonPressed(0, MENUBTN_STARTLOSSLESS))
	{
		if (moviemode)
			M_StopMovie();
		else
			M_StartMovie(cv_lossless_recorder.value);
	}
}

void M_DoScreenShot(uint32_t width, uint32_t height, const uint8_t *rgb)
{
	// Cleared before anything can fail, so a shot that can't be written is not tried again on the
	// next frame.
	takescreenshot = false;
	if (rendermode == render_none)
		return;
	SaveShot(width, height, rgb, moviemode != 3);
}

void M_DoLegacyGLScreenShot()
{
	M_DoScreenShot(static_cast<uint32_t>(vid.width), static_cast<uint32_t>(vid.height), nullptr);
}

void M_SaveFrame(uint32_t width, uint32_t height, const uint8_t *rgb)
{
	switch (moviemode)
	{
	// The recorder is offered every captured frame, while the modes below take one per tic.
	case 4: SaveFrameToRecorder(width, height, rgb); break;
	case 2:
		if (PassGate(gif_gate) && !GIF_frame_rgb24(width, height, rgb))
			StopFailedMovie();
		break;
	case 1:
		if (PassGate(gif_gate))
			APNG_frame_rgb24(width, height, rgb);
		break;
	case 3:
		if (PassGate(series_gate))
			SaveShot(width, height, rgb, false);
		break;
	default: break;
	}
}

void M_LegacySaveFrame()
{
	if (rendermode != render_opengl || !moviemode)
		return;
	// Tested ahead of the gate, so an expired recording ends even in a tic that has already passed
	// a frame.
	if (moviemode == 4 && M_AVRecorder_IsExpired())
	{
		M_AVRecorder_Close();
		moviemode = 0;
		CONS_Printf("Movie mode disabled.\n");
		return;
	}
	if (!PassGate(legacy_gate))
		return;
	switch (moviemode)
	{
	case 2:
		if (!GIF_frame())
			StopFailedMovie();
		break;
	// Only raises the flag: M_SaveLegacyFrame tests it right after this call returns and writes
	// the shot from the same frame.
	case 3: takescreenshot = true; break;
	case 1:
	case 4:
		if (const std::unique_ptr<uint8_t[]> frame{HWR_GetScreenshot()})
		{
			const auto width = static_cast<uint32_t>(vid.width), height = static_cast<uint32_t>(vid.height);
			if (moviemode == 1)
				APNG_frame_rgb24(width, height, frame.get());
			else
				SaveFrameToRecorder(width, height, frame.get());
		}
		break;
	default: break;
	}
}

void M_SaveLegacyFrame()
{
	if (rendermode != render_opengl)
		return;
	if (moviemode)
		M_LegacySaveFrame();
	if (takescreenshot)
		M_DoLegacyGLScreenShot();
}

void M_RegisterMediaCommands()
{
	static bool registered = false; // the command table outlives a restart of the start-up
	if (registered)
		return;
	registered = true;
	COM_AddCommand("screenshot", M_ScreenShot);
	COM_AddCommand("startmovie", [] { M_StartMovie(4); });
	COM_AddCommand("startlossless", [] { M_StartMovie(cv_lossless_recorder.value); });
	COM_AddCommand("stopmovie", M_StopMovie);
	M_AVRecorder_AddCommands();
}

void M_ResetCapture()
{
	GIF_Reset();
	APNG_Reset();
	// Has to look at moviemode before it is zeroed below, or an open video would be left unreset.
	if (moviemode == 4)
		M_ResetAVRecorder();
	takescreenshot = false;
	moviemode = 0;
	// The first frame after a reset then passes even if the tic counter repeats an old number.
	gif_gate = series_gate = legacy_gate = UINT32_MAX;
	std::memcpy(snapshot_name, kSnapshotTemplate, sizeof snapshot_name);
}
