#include "core/calltrace.h"

namespace
{
bool tracing = false;
std::vector<std::string> &Calls()
{
	static std::vector<std::string> calls;
	return calls;
}
} // namespace

void CallTrace_Note(const char *name)
{
	if (tracing)
		Calls().emplace_back(name);
}

void CallTrace_Start()
{
	Calls().clear();
	tracing = true;
}

void CallTrace_Stop()
{
	tracing = false;
}

bool CallTrace_On()
{
	return tracing;
}

const std::vector<std::string> &CallTrace_Calls()
{
	return Calls();
}
