// Timed replay runs: a replay played as fast as it can, with its report and
// the results file.
#include <cstdio>
#include <string>

#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "console/m_argv.h"
#include "core/m_misc.h"
#include "game/d_main.h"
#include "game/g_demo.h"
#include "game/g_demo_timed.h"
#include "net/d_clisrv.h"
#include "playsim/p_tick.h"
#include "render/r_main.h"
#include "screen/screen.h"
#include "sdl/i_video.h"

timedemo_t timedemo;

namespace
{

// Tic from which the run is measured. G_TimeDemo sets it when the replay is queued and
// G_DoneLevelLoad sets it again, so the final figures leave out the loading time.
uint32_t demostarttime;
// The cv_vidwait value found before the run, put back when the run ends or is cancelled.
int32_t restorecv_vidwait;

// A CSV field in double quotes, each '"' doubled.
std::string Quoted(const std::string &text)
{
	// A quote inside the text would end the field early, so it is written twice: a"b comes out as
	// "a""b".
	std::string out = "\"";
	for (char c : text)
	{
		out += c;
		if (c == '"')
			out += '"';
	}
	return out + "\"";
}

void WriteCsv(uint32_t realtics, double seconds, double fps)
{
	const std::string path = std::string(yrvohome) + "/timedemo.csv";
	// Asked before the fopen below, because "a+" creates a missing file and the header would then
	// never be written.
	const bool existed = FIL_FileExists(path.c_str());
	static const char header[] = "id,demoname,seconds,avgfps,leveltime,demotime,framecount,ticrate,rendermode,vidmode,"
								 "vidwidth,vidheight,procbits\n";
	char row[1024];
	std::snprintf(row, sizeof row, "%s,%s,%f,%f,%u,%d,%u,%u,%u,%u,%u,%u,%u\n", Quoted(timedemo.csv_id).c_str(),
		Quoted(timedemo.name).c_str(), seconds, fps, leveltime, static_cast<int32_t>(realtics),
		static_cast<uint32_t>(framecount), 35u, static_cast<uint32_t>(rendermode), static_cast<uint32_t>(vid.mode),
		static_cast<uint32_t>(vid.width), static_cast<uint32_t>(vid.height), 64u);
	FILE *file = std::fopen(path.c_str(), "a+");
	if (!file)
	{
		// The results are not lost when the file can't be opened: the header goes to the log and
		// the row to the console.
		CON_LogMessage(header);
		CONS_Printf("%s", row);
		return;
	}
	if (!existed)
		std::fputs(header, file);
	std::fputs(row, file);
	std::fclose(file);
	CONS_Printf("Timedemo results saved to '%s'\n", path.c_str());
}

} // namespace

void G_TimeDemo(const char *name)
{
	timedemo.nodrawers = M_CheckParm("-nodraw") != 0;
	timedemo.noblit = M_CheckParm("-noblit") != 0;
	// Saved before the line below turns it off; waiting for the display would cap the frame rate
	// being measured.
	restorecv_vidwait = cv_vidwait.value;
	if (cv_vidwait.value)
		CV_Set(&cv_vidwait, "0");
	demo.timedrun = true;
	g_singletics = true;
	framecount = 0;
	demostarttime = I_GetTime();
	G_QueuePlayDemo(name);
}

void G_DoneLevelLoad()
{
	CONS_Printf("Loaded level in %f sec\n", static_cast<double>(I_GetTime() - demostarttime) / 35.0);
	// Both counters restart together, since the average divides one by the other.
	framecount = 0;
	demostarttime = I_GetTime();
}

bool G_EndTimedRun()
{
	const uint32_t realtics = I_GetTime() - demostarttime;
	// No tic has passed yet, and the frame rate below divides by this number.
	if (realtics == 0)
		return true;
	G_StopDemo();
	demo.timedrun = false;
	const double seconds = realtics / 35.0;
	// There are 35 tics in a second: 700 frames in 350 tics make 10 seconds and 70 fps.
	const double fps = framecount * 35.0 / realtics;
	CONS_Printf("timed %u gametics in %d realtics - %u frames\n%f seconds, %f avg fps\n", leveltime,
		static_cast<int32_t>(realtics), static_cast<uint32_t>(framecount), seconds, fps);
	if (timedemo.csv)
		WriteCsv(realtics, seconds, fps);
	if (cv_vidwait.value != restorecv_vidwait)
		CV_SetValue(&cv_vidwait, restorecv_vidwait);
	if (timedemo.quit)
		COM_ImmedExecute("quit");
	else
		D_StartTitle();
	return true;
}

// Ends a run with no report and no results row, and does nothing when none is under way.
void G_CancelTimedRun()
{
	if (!demo.timedrun)
		return;
	demo.timedrun = false;
	g_singletics = false;
	if (cv_vidwait.value != restorecv_vidwait)
		CV_SetValue(&cv_vidwait, restorecv_vidwait);
}

bool G_TimedRunQuits()
{
	return timedemo.quit;
}

void G_ResetTimedRun()
{
	timedemo = timedemo_t{};
	demostarttime = 0;
	restorecv_vidwait = 0;
}
