/*
 * Puts one module at a time into the map scope and lets tests run it and read its results. The
 * scopes are reset and switched on before the module is added, and variables are then read from
 * the scope's first module. The module comes from assembled text kept here, or from a lump loaded
 * through the environment.
 */
#include "acs/map_script_probe.h"

#include <memory>

#include <gtest/gtest.h>

#include "acs/acs_environment.h"
#include "acs/acs_interface.h"
#include "acsasm/acsasm.h"
#include "resources/w_wad.h"

namespace yrvo::test
{

namespace
{
std::unique_ptr<acs::vm::Module> probe;
}

void UseMapScripts(const std::string &source)
{
	// This reset must come before probe is replaced below, since the scope may still point at the
	// old module, whose threads use its code.
	ACSEnv.hubScope().reset();
	ACSEnv.mapScope().reset();
	ACSEnv.hubScope().active = true;
	ACSEnv.mapScope().active = true;
	probe = std::make_unique<acs::vm::Module>(ACSEnv, acs::vm::ModuleName{ACSEnv.strings.intern("PROBE")});
	const std::vector<uint8_t> bytes = acsasm::Assemble(source);
	probe->readBytecode(bytes.data(), bytes.size());
	acs::vm::Module *module = probe.get();
	ACSEnv.mapScope().addModules({&module, 1});
}

void UseMapScriptsLump(const char *name)
{
	ACSEnv.hubScope().reset();
	ACSEnv.mapScope().reset();
	ACSEnv.hubScope().active = true;
	ACSEnv.mapScope().active = true;
	acs::vm::Module *module = ACSEnv.getModule({ACSEnv.strings.intern(name), W_CheckNumForName(name)});
	ACSEnv.mapScope().addModules({&module, 1});
}

int32_t MapScriptVar(uint32_t n)
{
	const auto &modules = ACSEnv.mapScope().modules();
	// With no module in the scope, or a number past its variables, this reads 0.
	return modules.empty() || n >= modules[0].variables.size() ? 0 : modules[0].variables[n];
}

std::string RunGoScript(const std::string &source, activator_t *activator)
{
	UseMapScripts(source);
	testing::internal::CaptureStderr();
	ACS_ExecuteResult("Go", nullptr, 0, activator);
	return testing::internal::GetCapturedStderr();
}

std::string GoScriptOfResult(const std::string &strings, const std::string &code)
{
	return strings + "mapvar 0\nscript \"Go\"\n" + code + " assignmapvar 0\n terminate\n";
}

std::string ScriptText(int32_t value)
{
	// A string value is the bitwise complement of its number in the string table.
	return std::string(ACSEnv.strings.text(~static_cast<uint32_t>(value)));
}

std::string StartTypeProbe()
{
	std::string source = "mapvar 0\n";
	for (int type = 1; type <= 11; type++)
		source += "script " + std::to_string(type) + " type " + std::to_string(type) +
			"\n pushmapvar 0\n pushnumber 100\n multiply\n pushnumber " + std::to_string(type) +
			"\n add\n assignmapvar 0\n terminate\n";
	return source;
}

} // namespace yrvo::test
