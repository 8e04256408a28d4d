// A module whose threads stand in every place a save must keep (a delay
// inside a function call with its locals, a print built across delays, a
// tag wait, a script wait, a filled map array, hub and global arrays), on an
// environment in memory that saves and loads through the machine's own
// format. The save tests and the save's fuzz target (its seeds) share it.
#pragma once

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "acs/vm/environment.h"
#include "acs/vm/serial.h"
#include "acsasm/acsasm.h"

namespace yrvo::test::acssave
{
namespace vm = yrvo::acs::vm;

inline constexpr uint32_t kEndLog = 270, kTagWait = 61;

class SaveEnv : public yrvo::acsasm::MemoryEnvironment
{
public:
	SaveEnv()
	{
		addCodeDataACS0(kEndLog, "", 0, addCallFunc([](vm::Thread *thread, const int32_t *, uint32_t) {
			static_cast<SaveEnv &>(thread->env).logs.push_back(thread->printBuffer);
			thread->printBuffer.clear();
			return false;
		}));
		addCodeDataACS0(kTagWait, "", 1, addCallFunc([](vm::Thread *thread, const int32_t *args, uint32_t) {
			thread->waitTag(1, args[0]);
			return true;
		}));
	}
	bool checkTag(uint32_t, int32_t tag) override { return tag != busyTag; }
	std::vector<std::string> logs;
	int32_t busyTag = -1;
};

// Script 1 fills an array and counts in a function that delays with its
// locals; script 2 builds a print across delays; script 3 waits on a tag and
// script 4 on script 1; script 5 keeps hub and global arrays.
inline const char *const kSource =
	"string \"count \"\nmapvar 0\nmapvar 1\narray 2 1000\n"
	"script 1 type 1\n pushnumber 0\n assignscriptvar 0\nfill:\n pushscriptvar 0\n pushscriptvar 0\n"
	" pushnumber 7\n multiply\n assignmaparray 2\n incscriptvar 0\n pushscriptvar 0\n pushnumber 1000\n lt\n"
	" ifgoto fill\nloop:\n pushnumber 3\n call 0\n addmapvar 0\n pushmapvar 0\n pushnumber 400\n lt\n"
	" ifgoto loop\n terminate\n"
	"script 2 type 1\nagain:\n beginprint\n pushnumber 0\n printstring\n delaydirect 4\n pushmapvar 0\n"
	" printnumber\n delaydirect 3\n pushnumber -5\n printnumber\n endlog\n pushmapvar 0\n pushnumber 300\n lt\n"
	" ifgoto again\n terminate\n"
	"script 3 type 1\n pushnumber 9\n tagwait\n incmapvar 1\n terminate\n"
	"script 4 type 1\n scriptwaitdirect 1\n pushnumber 100\n addmapvar 1\n terminate\n"
	"script 5 type 1\nhub:\n pushmapvar 0\n pushmapvar 0\n assignworldarray 1\n pushmapvar 0\n pushnumber -3\n"
	" multiply\n assignglobalvar 4\n pushnumber 12345678\n pushmapvar 0\n assignglobalarray 0\n delaydirect 5\n"
	" pushmapvar 0\n pushnumber 350\n lt\n ifgoto hub\n terminate\n"
	"function \"Step\" args 1 locals 2 returns\n pushscriptvar 0\n pushnumber 2\n multiply\n assignscriptvar 1\n"
	" delaydirect 2\n pushscriptvar 1\n pushscriptvar 0\n subtract\n returnval\n";

class Machine
{
public:
	explicit Machine(const std::string &source = kSource, bool start = true)
	{
		env.files["MAP"] = yrvo::acsasm::Assemble(source);
		if (!start)
			return;
		vm::Module *module = env.get("MAP");
		vm::GlobalScope &global = env.getGlobalScope(0);
		global.active = true;
		vm::HubScope &hub = global.getHubScope(0);
		hub.active = true;
		vm::MapScope &scope = hub.getMapScope(0);
		scope.active = true;
		scope.addModules({&module, 1});
		scope.scriptStartType(1, nullptr, nullptr, 0);
	}
	void Tics(int count)
	{
		for (int i = 0; i < count; i++)
			env.exec();
	}
	std::string Save() const
	{
		std::stringbuf buffer;
		vm::Serial serial(buffer);
		serial.saveHead();
		env.saveState(serial);
		serial.saveTail();
		return buffer.str();
	}
	// The load's error, empty when it loaded.
	std::string Load(const std::string &bytes)
	{
		std::stringbuf buffer(bytes);
		try
		{
			vm::Serial serial(buffer);
			serial.loadHead();
			env.loadState(serial);
			serial.loadTail();
			return "";
		}
		catch (const vm::SerialError &error)
		{
			env.reset();
			return error.what();
		}
	}
	vm::MapScope &Scope() { return env.getGlobalScope(0).getHubScope(0).getMapScope(0); }
	vm::Thread &ThreadOf(int32_t number)
	{
		for (const auto &thread : Scope().threads())
			if (thread->script->number == number)
				return *thread;
		throw std::runtime_error("no thread");
	}

	SaveEnv env;
};

} // namespace yrvo::test::acssave
