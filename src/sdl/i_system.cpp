#include "sdl/i_system.h"

#include <SDL.h>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <climits>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include "core/host_hooks.h"
#include "core/platform_hooks.h"
#include "core/thread_pool.h"
#include "core/version.h"
#include "core/z_zone.h"
#include "sdl/i_joy.h"
#include "sdl/i_services.h"
#include "sdl/i_threads.h"
#include "sdl/i_timer.h"
#include "sdl/i_tty.h"
#include "sdl/i_video.h"
#include "console/con_hold.h"
#include "console/m_argv.h"
#include "console/m_config.h"
#include "core/m_joinedips.h"
#include "state/d_netstate.h"

int g_in_exiting_signal_handler = 0;

exithooks_t exit_hooks = {
	.forfeit = [] {},
	.save_game_data = [] {},
	.dirty_game_data = [] {},
	.finish_replay = [] {},
	.leave_net_game = [] {},
	.error_sound = [] {},
	.shutdown_music = [] {},
	.shutdown_sound = [] {},
	.end_text = [](std::size_t *) -> void * { return nullptr; },
	.close_archives = [] {},
};

void I_InstallPlatformHooks()
{
	platform_hooks.fatal_error = [](const char *message) { I_Error("%s", message); };
	platform_hooks.output = [](const char *text) { I_OutputMsg("%s", text); };
	platform_hooks.free_memory = I_GetFreeMem;
	platform_hooks.clipboard_copy = I_ClipboardCopy;
	platform_hooks.clipboard_paste = I_ClipboardPaste;
	platform_hooks.shift_down = [] { return shiftdown != 0; };
	platform_hooks.ctrl_down = [] { return ctrldown != 0; };
	platform_hooks.caps_lock = [] { return capslock != 0; };
	platform_hooks.exiting_on_signal = [] { return g_in_exiting_signal_handler != 0; };
	platform_hooks.start_frame_timer = I_StartupTimer;
	platform_hooks.usable_processors = I_UsableProcessors;
}

static constexpr int MAX_QUIT_FUNCS = 16;
static void (*quit_funcs[MAX_QUIT_FUNCS])() = {};

static bool shutdowning = false;
static int errorcount = 0;

// Static initialisation runs on the process's first thread: the main thread,
// the only one whose fatal errors shut the program down.
static const pthread_t main_thread = pthread_self();

static volatile sig_atomic_t quit_requested = 0;

static constexpr int MAX_BACKTRACE_FRAMES = 1024;

static bool on_main_thread()
{
	return pthread_equal(pthread_self(), main_thread);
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

void I_ResetExitState()
{
	quit_requested = 0;
	errorcount = 0;
	shutdowning = false;
	g_in_exiting_signal_handler = 0;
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

// Everything below runs inside the crash handler, after a crash that may have
// happened anywhere, inside stdio, the allocator or SDL with their locks held:
// it uses only calls that are safe there (write, open, close, time,
// backtrace_symbols_fd) and formats by hand into its own buffers.

static const char *signal_cause(int sig)
{
	switch (sig)
	{
	case SIGILL: return "SIGILL - illegal instruction - invalid function image";
	case SIGABRT: return "SIGABRT - abnormal termination triggered by abort call";
	case SIGFPE: return "SIGFPE - mathematical exception";
	case SIGSEGV: return "SIGSEGV - segment violation";
	default: return "an unexpected signal";
	}
}

// To the log (when open) and to standard error (unless "-framebuffer").
static void crash_out(const char *text)
{
	if (logstream)
		write_fd(fileno_unlocked(logstream), text);
	if (!framebuffer)
		write_fd(STDERR_FILENO, text);
}

// Appends text to a bounded buffer; the result stays terminated.
static void append(char *buffer, size_t size, const char *text)
{
	size_t used = std::strlen(buffer);
	size_t room = size - 1 - used;
	size_t length = std::min(std::strlen(text), room);
	std::memcpy(buffer + used, text, length);
	buffer[used + length] = '\0';
}

static void append_number(char *buffer, size_t size, long long number, int width)
{
	char digits[24];
	int at = sizeof digits - 1;
	digits[at] = '\0';
	bool negative = number < 0;
	unsigned long long value = negative ? 0ull - static_cast<unsigned long long>(number)
										: static_cast<unsigned long long>(number);
	do
	{
		digits[--at] = static_cast<char>('0' + value % 10);
		value /= 10;
		width--;
	} while (value != 0 || width > 0);
	if (negative)
		digits[--at] = '-';
	append(buffer, size, digits + at);
}

// The time as "Wed, 16 Dec 2026 07:24:48 +0000"; in UTC, since the local zone
// cannot be looked up safely here.
static void format_crash_time(char *buffer, size_t size)
{
	static const char *const weekdays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
	static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov",
		"Dec"};
	buffer[0] = '\0';
	const long long now = static_cast<long long>(time(nullptr));
	long long days = now / 86400, seconds = now % 86400;
	if (seconds < 0)
	{
		seconds += 86400;
		days--;
	}
	// Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
	const long long z = days + 719468;
	const long long era = (z >= 0 ? z : z - 146096) / 146097;
	const long long doe = z - era * 146097;
	const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
	const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
	const long long mp = (5 * doy + 2) / 153;
	const long long day = doy - (153 * mp + 2) / 5 + 1;
	const long long month = mp < 10 ? mp + 3 : mp - 9;
	const long long year = yoe + era * 400 + (month <= 2);
	append(buffer, size, weekdays[((days % 7) + 7) % 7]);
	append(buffer, size, ", ");
	append_number(buffer, size, day, 2);
	append(buffer, size, " ");
	append(buffer, size, months[month - 1]);
	append(buffer, size, " ");
	append_number(buffer, size, year, 4);
	append(buffer, size, " ");
	append_number(buffer, size, seconds / 3600, 2);
	append(buffer, size, ":");
	append_number(buffer, size, seconds / 60 % 60, 2);
	append(buffer, size, ":");
	append_number(buffer, size, seconds % 60, 2);
	append(buffer, size, " +0000");
}

static void write_crash_report(int sig)
{
	char path[PATH_MAX] = "";
	append(path, sizeof path, host_hooks.home());
	append(path, sizeof path, "/crash-log.txt");
	int fd = open(path, O_WRONLY | O_APPEND | O_CREAT, 0600);

	void *frames[MAX_BACKTRACE_FRAMES];
	int depth = backtrace(frames, MAX_BACKTRACE_FRAMES);
	const int stderr_fd = framebuffer ? -1 : STDERR_FILENO;

	if (fd >= 0)
	{
		char when[64];
		format_crash_time(when, sizeof when);
		const char *description = sigdescr_np(sig);
		write_fd(fd, "------------------------\n");
		write_fd(fd, "\n");
		write_fd(fd, "An error occurred within Quelvarine! Send this stack trace to someone who can help!\n");
		write_fd(fd, "Time of crash: ");
		write_fd(fd, when);
		write_fd(fd, "\n");
		write_fd(fd, "Cause: ");
		write_fd(fd, description ? description : signal_cause(sig));
		write_fd(fd, "\n");
		write_fd(fd, "\nBacktrace:\n");
		crash_out("\n");
		crash_out("An error occurred within Quelvarine! Send this stack trace to someone who can help!\n");
		crash_out("(Or find crash-log.txt in your Quelvarine directory.)\n");
		crash_out("\nBacktrace:\n");
		backtrace_symbols_fd(frames, depth, fd);
		if (stderr_fd >= 0)
			backtrace_symbols_fd(frames, depth, stderr_fd);
		write_fd(fd, "\n");
		close(fd);
	}
	else
	{
		crash_out("\nWARNING: Couldn't open crash log for writing! Make sure your permissions are correct. Please save "
				  "the below report!\n");
		crash_out("\n");
		crash_out("An error occurred within Quelvarine! Send this stack trace to someone who can help!\n");
		crash_out("\nBacktrace:\n");
		if (stderr_fd >= 0)
			backtrace_symbols_fd(frames, depth, stderr_fd);
	}
}

static void signal_handler(int sig)
{
	g_in_exiting_signal_handler = 1;
	if (!on_main_thread())
	{
		// Nothing is shut down from here (the main thread may be using it); the
		// cause and where it happened still go to standard error, so that a
		// crash of a worker does not end the program without a word.
		crash_out("\nSignal off the main thread: ");
		crash_out(signal_cause(sig));
		crash_out("\n");
		void *frames[MAX_BACKTRACE_FRAMES];
		const int depth = backtrace(frames, MAX_BACKTRACE_FRAMES);
		if (!framebuffer)
			backtrace_symbols_fd(frames, depth, STDERR_FILENO);
		set_handler(sig, SIG_DFL);
		raise(sig);
		_exit(-2);
	}
	// The report first (after the console messages still held back): the
	// steps after it belong to other modules and may not finish after a crash
	// inside them.
	crash_out(CON_HeldOutput());
	write_crash_report(sig);
	crash_out("\nProcess killed by signal: ");
	crash_out(signal_cause(sig));
	crash_out("\n\n");

	exit_hooks.leave_net_game();
	exit_hooks.dirty_game_data();

	// No error box here: showing one needs SDL, which may be what crashed.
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
	I_AddExitFunc(I_shutdown_threads);
	I_ThreadPoolInit();
	I_AddExitFunc(I_ThreadPoolShutdown);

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
	I_ShutdownLog();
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
	char finalmessage[2048];
	std::snprintf(finalmessage, sizeof finalmessage,
		"Hee Ho!\n\n\"Quelvarine\" has encountered an unrecoverable error and needs to close.\n"
		"This is (usually) not your fault, but we encourage you to report it in the community. "
		"This should be done alongside your %slog file (%s).\n\n"
		"The following information is for a programmer (please be nice to them!) but\n"
		"may also be useful for server hosts and add-on creators.\n\n%s",
		crashed ? "crash-log.txt (very important!) and " : "",
		logfilename[0] && logstream ? logfilename : "none could be written!?", message);
	I_WrapErrorText(finalmessage);
	SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, APPLICATION " " VERSIONSTRING " Error", finalmessage, nullptr);
}

static void dirty_game_data()
{
	exit_hooks.dirty_game_data();
}

static void shutdown_music()
{
	exit_hooks.shutdown_music();
}

static void shutdown_sound()
{
	exit_hooks.shutdown_sound();
}

// One more piece is shut down for every error raised during the shutdown, so
// that a failing piece is skipped on the next attempt.
static void shut_down_one_more_piece(const char *format, va_list ap)
{
	static void (*const ladder[])() = {SDLforceUngrabMouse, shutdown_music, shutdown_sound, I_ShutdownGraphics,
		I_ShutdownInput, I_ShutdownSystem, SDL_Quit, dirty_game_data};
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
			SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, APPLICATION " " VERSIONSTRING " Recursive Error", message,
				nullptr);
		exit_hooks.close_archives();
		std::exit(-1);
	}
}

// Off the main thread nothing is shut down (the main thread may be using it):
// the message goes to standard error and the log, and the program ends at once.
[[noreturn]] static void error_off_main_thread(const char *format, va_list ap)
{
	char message[8192];
	std::vsnprintf(message, sizeof message, format, ap);
	I_OutputMsg("\nI_Error(): %s\n", message);
	_exit(-2);
}

// The fatal error's shutdown, ending with the status given.
[[noreturn]] static void error_exit(int status, const char *format, va_list ap)
{
	va_list again;
	if (!on_main_thread())
		error_off_main_thread(format, ap);

	if (!shutdowning)
		exit_hooks.error_sound();
	else
	{
		va_copy(again, ap);
		shut_down_one_more_piece(format, again);
		va_end(again);
	}

	shutdowning = true;
	char message[8192];
	std::vsnprintf(message, sizeof message, format, ap);
	// Messages still held back come before the error's.
	CON_FlushHeldOutput();
	I_OutputMsg("\nI_Error(): %s\n", message);

	exit_hooks.dirty_game_data();
	exit_hooks.finish_replay();
	exit_hooks.leave_net_game();
	exit_hooks.shutdown_music();
	I_ShutdownGraphics();
	I_ShutdownInput();

	I_ShowErrorMessageBox(message, 0);

	exit_hooks.shutdown_sound();
	I_ShutdownSystem();
	SDL_Quit();
	exit_hooks.close_archives();
	std::exit(status);
}

void I_Error(const char *format, ...)
{
	va_list ap;
	va_start(ap, format);
	error_exit(-1, format, ap);
}

void I_ErrorWithStatus(int status, const char *format, ...)
{
	va_list ap;
	va_start(ap, format);
	error_exit(status, format, ap);
}

void I_Quit()
{
	SDLforceUngrabMouse();
	M_SaveConfig(nullptr);
	M_SaveJoinedIPs();
	exit_hooks.forfeit();
	exit_hooks.save_game_data();
	exit_hooks.finish_replay();
	exit_hooks.leave_net_game();
	exit_hooks.shutdown_music();
	exit_hooks.shutdown_sound();
	I_ShutdownGraphics();
	I_ShutdownInput();
	I_ShutdownSystem();
	SDL_Quit();

	std::size_t end_text_size = 0;
	if (void *end_text = M_CheckParm("-noendtxt") ? nullptr : exit_hooks.end_text(&end_text_size))
	{
		std::fputs("\r", stdout);
		ShowEndTxt(static_cast<const uint8_t *>(end_text), end_text_size);
		Z_Free(end_text);
	}
	M_FreeArguments();
	exit_hooks.close_archives();
	std::exit(0);
}

const char *I_GetPlatformName()
{
	return SDL_GetPlatform();
}
