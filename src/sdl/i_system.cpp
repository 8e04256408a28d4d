#include "i_system.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "m_config.h"
#include "m_joinedips.h"

// Stand-in: the real platform layer runs the shutdown ladder, the error box,
// the exit-function table and the log file; this keeps the program linkable.
void I_Error(const char *format, ...)
{
	va_list ap;
	va_start(ap, format);
	std::fputs("\nI_Error(): ", stderr);
	std::vfprintf(stderr, format, ap);
	std::fputs("\n", stderr);
	va_end(ap);
	std::exit(-1);
}

void I_Quit()
{
	M_SaveConfig(nullptr);
	M_SaveJoinedIPs();
	std::exit(0);
}

void I_AddExitFunc(void (*)()) {}
void I_RemoveExitFunc(void (*)()) {}

void I_OutputMsg(const char *format, ...)
{
	va_list ap;
	va_start(ap, format);
	std::vfprintf(stderr, format, ap);
	va_end(ap);
}
