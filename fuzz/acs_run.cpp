// Runs arbitrary bytes as a map's script module for 100 tics: every script
// started by each start type, plain and forced, with arguments, and named
// starts, pauses and stops between the tics. No script may crash, hang, read
// outside its module or grow past the machine's limits; a runaway is killed.
// Its seeds are acs_module's.
#include <cstddef>
#include <cstdint>
#include <climits>

#include "acs/vm/environment.h"
#include "acs/vm/error.h"
#include "acsasm/acsasm.h"

namespace
{
// Every instruction number the game binds, with a function that pushes its
// result and one that waits on a tag.
class FuzzEnvironment : public yrvo::acsasm::MemoryEnvironment
{
public:
	FuzzEnvironment()
	{
		branchLimit = 20000; // the real limit, a hundred times smaller: the same paths, quicker runs
		const uint32_t push = addCallFunc([](yrvo::acs::vm::Thread *thread, const int32_t *args, uint32_t argc) {
			thread->push(argc ? args[0] : 0);
			return false;
		});
		const uint32_t wait = addCallFunc([](yrvo::acs::vm::Thread *thread, const int32_t *args, uint32_t argc) {
			thread->waitTag(1, argc ? args[0] : 0);
			return true;
		});
		for (uint32_t code : {57u, 59u, 90u, 247u})
			addCodeDataACS0(code, "", 2, push);
		addCodeDataACS0(58, "WW", 0, push);
		addCodeDataACS0(66, "WWS", 0, push);
		addCodeDataACS0(174, "BB", 0, push);
		addCodeDataACS0(61, "", 1, wait);
		for (uint32_t number : {1u, 13u, 100u, 300u})
			addFuncDataACS0(number, push);
	}
	bool checkTag(uint32_t, int32_t tag) override { return (tag & 3) == 0 || ++checks % 7 == 0; }
	int32_t callSpecImpl(yrvo::acs::vm::Thread *thread, int32_t, const int32_t *args, uint32_t argc) override
	{
		// The game reads the first two words as texts.
		for (uint32_t i = 0; i < argc && i < 2; i++)
			(void)thread->stringText(args[i]);
		return 1;
	}
	uint32_t checks = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	FuzzEnvironment env;
	env.files["MAP"].assign(data, data + size);
	yrvo::acs::vm::GlobalScope &global = env.getGlobalScope(0);
	yrvo::acs::vm::HubScope &hub = global.getHubScope(0);
	yrvo::acs::vm::MapScope &map = hub.getMapScope(0);
	global.active = hub.active = map.active = true;
	try
	{
		yrvo::acs::vm::Module *module = env.get("MAP");
		map.addModules({&module, 1});
	}
	catch (const yrvo::acs::vm::ReadError &)
	{
		return 0;
	}
	const int32_t args[12] = {1, -1, 0x7FFFFFFF, static_cast<int32_t>(size), INT32_MIN, 0, 2, 3, 4, 5, 6, 7};
	for (uint32_t type = 0; type <= 11; type++)
	{
		map.scriptStartType(type, nullptr, args, 12);
		map.scriptStartTypeForced(type, nullptr, args, type);
	}
	for (int tic = 0; tic < 100; tic++)
	{
		if (!map.modules().empty() && !map.modules()[0].module->scripts.empty())
		{
			const auto &scripts = map.modules()[0].module->scripts;
			const yrvo::acs::vm::ScriptRef ref{map.modules()[0].module, &scripts[tic % scripts.size()]};
			switch (tic % 5)
			{
			case 1: map.scriptPause(ref); break;
			case 2: map.scriptStart(ref, nullptr, args, 2); break;
			case 3: (void)map.scriptStartResult(ref, nullptr, args, 3); break;
			case 4:
				if (tic % 20 == 4)
					map.scriptStop(ref);
				break;
			default: break;
			}
		}
		env.exec();
	}
	return 0;
}
