// Map scripts for tests of the game's script starts: a module given as
// acsasm text becomes map scope 0's module without a map lump, and a probe
// whose scripts of every start type record the order they ran in.
#pragma once

#include <cstdint>
#include <string>

struct activator_t;

namespace yrvo::test
{

// Makes the module map scope 0's single module (the scopes active); the
// threads of an earlier one end.
void UseMapScripts(const std::string &source);
// Makes the module in the lump of that name (an archive the test added) map
// scope 0's module, loaded through the environment as a level's module is,
// so that a saved script state finds it again by name after a reset.
void UseMapScriptsLump(const char *name);
// Map variable n of that module.
int32_t MapScriptVar(uint32_t n);

// Makes source the map scripts and runs its script named "Go" at once until
// it first stops, for the activator; the console output meanwhile.
std::string RunGoScript(const std::string &source, activator_t *activator = nullptr);
// The source of a module of the strings and a script "Go" that stores the one
// word its code leaves on the stack in map variable 0.
std::string GoScriptOfResult(const std::string &strings, const std::string &code);
// The text of a string value a script left.
std::string ScriptText(int32_t value);

// A module with one script of each start type 1 to 11: each appends its
// type as two digits to map variable 0 (so level start then enter reads
// 104).
std::string StartTypeProbe();

} // namespace yrvo::test
