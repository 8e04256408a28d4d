// The project's limits on script modules: a module past any of them is refused
// (ReadError). docs/addons.md states them; tests/acs checks the figures.
#pragma once

#include <cstdint>

namespace yrvo::acs::vm
{

inline constexpr uint32_t kMaxScripts = 8192;          // scripts of one module
inline constexpr uint32_t kMaxFunctions = 8192;        // functions of one module
inline constexpr uint32_t kMaxStrings = 65536;         // strings of one module
inline constexpr uint32_t kMaxArrayElements = 1 << 20; // map-array elements of one module, all arrays together
inline constexpr uint32_t kMaxLocals = 1024;           // local variables (arguments included) of a script or function
inline constexpr uint32_t kMaxMapVariables = 4096;     // map variable and map array numbers are below this
inline constexpr uint32_t kMaxLibraries = 64;          // libraries one module imports
inline constexpr uint32_t kMaxJumps = 65536;           // entries of a jump table
inline constexpr uint32_t kMaxImportDepth = 16;        // modules being loaded inside each other (import chains)
inline constexpr uint32_t kMaxNameLength = 64;         // an import name longer than this is not found

// Running scripts (acs/vm/thread.h): a script past one of these is killed,
// a start past kMaxThreads fails with a warning.
inline constexpr uint32_t kBranchLimit = 2000000;   // jumps (and calls) of one thread in one run
inline constexpr uint32_t kMaxThreads = 1024;       // threads of one map scope
inline constexpr uint32_t kMaxDataStack = 1024;     // words on a thread's data stack
inline constexpr uint32_t kMaxCallDepth = 64;       // nested function calls
inline constexpr uint32_t kMaxThreadLocals = 16384; // locals of a thread's frames together
inline constexpr uint32_t kMaxPrintLength = 4096;   // characters of a print buffer; the rest is dropped
inline constexpr uint32_t kMaxCallArgs = 256;       // arguments of one call-function

inline constexpr uint32_t kDefaultLocals = 20; // a script's locals when the module does not give them

// The scopes' variables (the published numbers of ACS): global and hub
// variables and arrays; hub and global arrays are sparse, with any index.
inline constexpr uint32_t kGlobalVariables = 64;
inline constexpr uint32_t kGlobalArrays = 64;
inline constexpr uint32_t kHubVariables = 256;
inline constexpr uint32_t kHubArrays = 256;

} // namespace yrvo::acs::vm
