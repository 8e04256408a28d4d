#include "console.h"

#include <cstdarg>
#include <cstdio>

#include "i_system.h"

uint32_t cht_debug = 0;

// Stand-in: the real console output keeps the text buffer with colour codes,
// the HUD lines and the network debug file, and strips colour bytes on the way out.
static void vprint(const char *prefix, const char *format, va_list ap)
{
	char buf[8192];
	std::vsnprintf(buf, sizeof buf, format, ap);
	I_OutputMsg("%s%s", prefix, buf);
}

void CONS_Printf(const char *format, ...)
{
	va_list ap;
	va_start(ap, format);
	vprint("", format, ap);
	va_end(ap);
}

void CONS_Alert(alerttype_t level, const char *format, ...)
{
	static const char *const prefixes[] = {"NOTICE: ", "WARNING: ", "ERROR: "};
	va_list ap;
	va_start(ap, format);
	vprint(prefixes[level], format, ap);
	va_end(ap);
}

void CONS_Debug(uint32_t debugflags, const char *format, ...)
{
	if ((cht_debug & debugflags) != debugflags)
		return;
	va_list ap;
	va_start(ap, format);
	vprint("", format, ap);
	va_end(ap);
}

void CON_LogMessage(const char *msg)
{
	I_OutputMsg("%s", msg);
}
