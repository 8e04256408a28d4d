#include "sdl/i_system.h"

#include <SDL.h>
#include <atomic>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include "core/thread_pool.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "sdl/i_joy.h"
#include "sdl/i_sound.h"
#include "sdl/i_threads.h"
#include "sdl/i_tty.h"
#include "sdl/i_video.h"
#include "race/k_pwrlv.h"
#include "console/m_argv.h"
#include "console/m_config.h"
#include "core/m_joinedips.h"
#include "audio/s_sound.h"
#include "resources/w_wad.h"

int g_in_exiting_signal_handler = 0;

static constexpr int MAX_QUIT_FUNCS = 16;
static void (*quit_funcs[MAX_QUIT_FUNCS])() = {};

static bool shutdowning = false;
static int errorcount = 0;

static pthread_t g_main_thread_id;
static std::atomic<bool> main_thread_known{false};

static volatile sig_atomic_t quit_requested = 0;

static char finalmessage[2048];

static constexpr int MAX_BACKTRACE_FRAMES = 1024;

static bool on_main_thread()
{
	return main_thread_known.load() && pthread_equal(pthread_self(), g_main_thread_id);
}

void I_SetMainThread()
{
	g_main_thread_id = pthread_self();
	main_thread_known.store(true);
}

void I_AddExitFunc(void (*func)())
{
	for (auto &slot : quit_funcs)
		if (!slot)
		{
			slot = func;
			return;
		}
}

void I_RemoveExitFunc(void (*func)())
{
	for (int i = 0; i < MAX_QUIT_FUNCS; i++)
		if (quit_funcs[i] == func)
		{
			for (; i < MAX_QUIT_FUNCS - 1; i++)
				quit_funcs[i] = quit_funcs[i + 1];
			quit_funcs[MAX_QUIT_FUNCS - 1] = nullptr;
			return;
		}
}

static void set_handler(int sig, void (*handler)(int))
{
	struct sigaction action = {};
	action.sa_handler = handler;
	sigemptyset(&action.sa_mask);
	sigaction(sig, &action, nullptr);
}

// Ending the program from inside a signal handler could deadlock on a lock the
// interrupted code holds, so the request is only noted here. A second request
// while the first waits ends the program at once.
static void quit_handler(int sig)
{
	if (quit_requested)
	{
		set_handler(sig, SIG_DFL);
		raise(sig);
		return;
	}
	quit_requested = 1;
}

void I_HandleQuitRequest()
{
	if (quit_requested)
		I_Quit();
}

static void write_fd(int fd, const char *text)
{
	size_t len = std::strlen(text);
	while (len > 0)
	{
		ssize_t n = write(fd, text, len);
		if (n <= 0)
			return;
		text += n;
		len -= static_cast<size_t>(n);
	}
}

static const char *signal_cause(int sig, char *buffer, size_t size)
{
	switch (sig)
	{
	case SIGILL: return "SIGILL - illegal instruction - invalid function image";
	case SIGABRT: return "SIGABRT - abnormal termination triggered by abort call";
	case SIGFPE: return "SIGFPE - mathematical exception";
	case SIGSEGV: return "SIGSEGV - segment violation";
	default:
		std::snprintf(buffer, size, "signal number %d", sig);
		return buffer;
	}
}

static void write_crash_report(int sig)
{
	char path[512];
	std::snprintf(path, sizeof path, "%s/%s", yrvohome, "crash-log.txt");
	int fd = open(path, O_WRONLY | O_APPEND | O_CREAT, 0600);

	void *frames[MAX_BACKTRACE_FRAMES];
	int depth = backtrace(frames, MAX_BACKTRACE_FRAMES);

	if (fd >= 0)
	{
		char when[32] = "";
		time_t now = std::time(nullptr);
		struct tm local;
		if (localtime_r(&now, &local))
			std::strftime(when, sizeof when, "%a, %d %b %Y %T %z", &local);
		write_fd(fd, "------------------------\n");
		write_fd(fd, "\n");
		write_fd(fd, "An error occurred within Quelvarine! Send this stack trace to someone who can help!\n");
		write_fd(fd, "Time of crash: ");
		write_fd(fd, when);
		write_fd(fd, "\n");
		write_fd(fd, "Cause: ");
		write_fd(fd, strsignal(sig));
		write_fd(fd, "\n");
		write_fd(fd, "\nBacktrace:\n");
		I_OutputMsg("\n");
		I_OutputMsg("An error occurred within Quelvarine! Send this stack trace to someone who can help!\n");
		I_OutputMsg("(Or find crash-log.txt in your Quelvarine directory.)\n");
		I_OutputMsg("\nBacktrace:\n");
		backtrace_symbols_fd(frames, depth, fd);
		backtrace_symbols_fd(frames, depth, STDERR_FILENO);
		write_fd(fd, "\n");
		close(fd);
	}
	else
	{
		I_OutputMsg("\nWARNING: Couldn't open crash log for writing! Make sure your permissions are correct. Please save the below report!\n");
		I_OutputMsg("\n");
		I_OutputMsg("An error occurred within Quelvarine! Send this stack trace to someone who can help!\n");
		I_OutputMsg("\nBacktrace:\n");
		backtrace_symbols_fd(frames, depth, STDERR_FILENO);
	}
}

static void signal_handler(int sig)
{
	g_in_exiting_signal_handler = 1;
	if (!on_main_thread())
	{
		set_handler(sig, SIG_DFL);
		raise(sig);
		_exit(-2);
	}
	D_QuitNetGame();
	CL_AbortDownloadResume();
	G_DirtyGameData();

	write_crash_report(sig);

	char number[32];
	const char *cause = signal_cause(sig, number, sizeof number);
	I_OutputMsg("\nProcess killed by signal: %s\n\n", cause);
	I_ShowErrorMessageBox(cause, 1);

	set_handler(sig, SIG_DFL);
	raise(sig);
}

int I_StartupSystem()
{
	SDL_version linked;
	SDL_GetVersion(&linked);

	signal(SIGTTIN, SIG_IGN);
	signal(SIGTTOU, SIG_IGN);

	consolevent = !M_CheckParm("-noconsole");
	framebuffer = M_CheckParm("-framebuffer") != 0;
	if (framebuffer)
		consolevent = 0;
	else if (consolevent)
		I_StartupTTY();

	I_start_threads();
	I_AddExitFunc(I_stop_threads);
	I_ThreadPoolInit();
	I_AddExitFunc(I_ThreadPoolShutdown);

	I_SetMainThread();

	// The first backtrace loads its unwinder; do it now, not inside a crash.
	void *frame;
	backtrace(&frame, 1);

	set_handler(SIGINT, quit_handler);
	set_handler(SIGTERM, quit_handler);
	set_handler(SIGILL, signal_handler);
	set_handler(SIGSEGV, signal_handler);
	set_handler(SIGABRT, signal_handler);
	set_handler(SIGFPE, signal_handler);

	I_OutputMsg("Compiled for SDL version: %d.%d.%d\n", SDL_MAJOR_VERSION, SDL_MINOR_VERSION, SDL_PATCHLEVEL);
	I_OutputMsg("Linked with SDL version: %d.%d.%d\n", linked.major, linked.minor, linked.patch);

	if (SDL_Init(0) < 0)
		I_Error("Quelvarine: SDL System Error: %s", SDL_GetError());
	return 0;
}

void I_ShutdownSystem()
{
	I_ShutdownTTY();
	for (int i = MAX_QUIT_FUNCS - 1; i >= 0; i--)
		if (quit_funcs[i])
			quit_funcs[i]();
	if (logstream)
	{
		I_OutputMsg("I_ShutdownSystem(): end of logstream.\n");
		std::fclose(logstream);
		logstream = nullptr;
	}
}

// A box needs a display, and a dedicated server never shows one.
static bool can_show_box()
{
	if (M_CheckParm("-dedicated"))
		return false;
	const char *x11 = std::getenv("DISPLAY");
	const char *wayland = std::getenv("WAYLAND_DISPLAY");
	return (x11 && *x11) || (wayland && *wayland);
}

void I_WrapErrorText(char *text)
{
	int width = 0;
	int width_after_blank = 0;
	char *last_blank = nullptr;
	bool has_limit = false;
	int limit = 0;
	int breaks_to_see = 3;
	for (char *c = text; *c; c++)
	{
		if (*c == '\n')
		{
			if (breaks_to_see > 0 && --breaks_to_see == 0)
			{
				has_limit = true;
				limit = width;
			}
			width = width_after_blank = 0;
			last_blank = nullptr;
			continue;
		}
		if (*c == ' ')
		{
			width += 4;
			last_blank = c;
			width_after_blank = width;
		}
		else
			width += 8;
		if (has_limit && width >= limit && last_blank)
		{
			*last_blank = '\n';
			width -= width_after_blank;
			last_blank = nullptr;
		}
	}
}

void I_ShowErrorMessageBox(const char *message, int crashed)
{
	if (!can_show_box())
		return;
	std::snprintf(finalmessage, sizeof finalmessage,
		"Hee Ho!\n\n\"Quelvarine\" has encountered an unrecoverable error and needs to close.\n"
		"This is (usually) not your fault, but we encourage you to report it in the community. "
		"This should be done alongside your %slog file (%s).\n\n"
		"The following information is for a programmer (please be nice to them!) but\n"
		"may also be useful for server hosts and add-on creators.\n\n%s",
		crashed ? "crash-log.txt (very important!) and " : "",
		logfilename[0] ? logfilename : "uh oh, one wasn't made!?", message);
	I_WrapErrorText(finalmessage);
	SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Quelvarine v2.3 Error", finalmessage, nullptr);
}

// One more piece is shut down for every error raised during the shutdown, so
// that a failing piece is skipped on the next attempt.
static void shut_down_one_more_piece(const char *format, va_list ap)
{
	static void (*const ladder[])() = {SDLforceUngrabMouse, I_ShutdownMusic, I_ShutdownSound, I_ShutdownGraphics,
		I_ShutdownInput, I_ShutdownSystem, SDL_Quit, G_DirtyGameData};
	errorcount++;
	// The count names the one piece that this attempt shuts down first.
	for (int step = 1; step <= static_cast<int>(std::size(ladder)); step++)
		if (errorcount == step)
			ladder[step - 1]();
	if (errorcount > 20)
	{
		char message[8192];
		std::vsnprintf(message, sizeof message, format, ap);
		if (can_show_box())
			SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Quelvarine v2.3 Recursive Error", message, nullptr);
		W_Shutdown();
		std::exit(-1);
	}
}

void I_Error(const char *format, ...)
{
	if (!on_main_thread())
		_exit(-2);

	va_list ap;
	if (!shutdowning)
	{
		S_StopSounds();
		S_StartSound(nullptr, sfx_etexpl);
	}
	else
	{
		va_start(ap, format);
		shut_down_one_more_piece(format, ap);
		va_end(ap);
	}

	shutdowning = true;
	char message[8192];
	va_start(ap, format);
	std::vsnprintf(message, sizeof message, format, ap);
	va_end(ap);
	I_OutputMsg("\nI_Error(): %s\n", message);

	G_DirtyGameData();
	if (demorecording)
		G_CheckDemoStatus();
	D_QuitNetGame();
	CL_AbortDownloadResume();
	I_ShutdownMusic();
	I_ShutdownGraphics();
	I_ShutdownInput();

	I_ShowErrorMessageBox(message, 0);

	I_ShutdownSound();
	I_ShutdownSystem();
	SDL_Quit();
	W_Shutdown();
	std::exit(-1);
}

void I_Quit()
{
	SDLforceUngrabMouse();
	M_SaveConfig(nullptr);
	M_SaveJoinedIPs();
	if (Playing())
		K_PlayerForfeit(consoleplayer, true);
	G_SaveGameData();
	if (demorecording)
		G_CheckDemoStatus();
	D_QuitNetGame();
	CL_AbortDownloadResume();
	I_ShutdownMusic();
	I_ShutdownSound();
	I_ShutdownGraphics();
	I_ShutdownInput();
	I_ShutdownSystem();
	SDL_Quit();

	if (!M_CheckParm("-noendtxt") && W_CheckNumForName("ENDOOM") != LUMPERROR)
	{
		std::fputs("\r", stdout);
		ShowEndTxt();
	}
	if (myargmalloc)
	{
		std::free(myargv);
		myargv = nullptr;
		myargc = 0;
		myargmalloc = 0;
	}
	W_Shutdown();
	std::exit(0);
}
