/*
 * Keeps one process-wide record of noted calls as two parallel lists, where a name and its detail
 * share an index. Notes are added only while the flag is on. Stopping leaves them readable;
 * starting or resetting empties both lists.
 */
#include "core/calltrace.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <utility>

namespace
{
bool tracing = false;

struct Trace
{
	std::vector<std::string> names;
	std::vector<std::string> details; // one for each name
};

Trace &Notes()
{
	static Trace trace;
	return trace;
}

void Record(const char *name, std::string detail)
{
	Notes().names.emplace_back(name);
	Notes().details.push_back(std::move(detail));
}
} // namespace

void CallTrace_Note(const char *name)
{
	if (tracing)
		Record(name, {});
}

void CallTrace_Note(const char *name, const char *format, ...)
{
	if (!tracing)
		return;
	// A longer detail is cut to 255 characters plus the terminating zero.
	char detail[256];
	va_list args;
	va_start(args, format);
	std::vsnprintf(detail, sizeof detail, format, args);
	va_end(args);
	Record(name, detail);
}

void CallTrace_Start()
{
	Notes().names.clear();
	Notes().details.clear();
	tracing = true;
}

void CallTrace_Stop()
{
	tracing = false;
}

void CallTrace_Reset()
{
	CallTrace_Stop();
	Notes().names.clear();
	Notes().details.clear();
}

bool CallTrace_On()
{
	return tracing;
}

const std::vector<std::string> &CallTrace_Calls()
{
	// This is the live list, not a copy: a later start or reset empties it under the caller.
	return Notes().names;
}

std::vector<std::string> CallTrace_Details(const char *name)
{
	const Trace &trace = Notes();
	std::vector<std::string> details;
	for (std::size_t i = 0; i < trace.names.size(); i++)
		if (trace.names[i] == name)
			details.push_back(trace.details[i]);
	return details;
}

std::size_t CallTrace_Count(const char *name)
{
	const auto &names = Notes().names;
	return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
}
