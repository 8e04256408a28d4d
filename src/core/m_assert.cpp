#include "core/m_assert.h"

#include "sdl/i_system.h"

void M_AssertFailed(const char *condition, const char *file, int line)
{
	I_Error("Assertion failed at %s:%d: %s", file, line, condition);
}
