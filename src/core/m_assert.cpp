/*
 * Turns a failed check into one fatal message, condition last.
 */
#include "core/m_assert.h"

#include "core/platform_hooks.h"

void M_AssertFailed(const char *condition, const char *file, int line)
{
	Platform_Error("Assertion failed at %s:%d: %s", file, line, condition);
}
