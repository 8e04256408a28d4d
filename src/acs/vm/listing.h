// A module as text: what it declares, one line each (Listing), and its code
// disassembled at byte offsets (Disassembly). The tests compare listings;
// acsasm --dump prints both.
#pragma once

#include <string>
#include <string_view>

namespace yrvo::acs::vm
{

class Module;
class StringTable;

// A text in double quotes with \", \\, \n, \t and \xHH escapes.
std::string Quote(std::string_view text);
std::string Listing(const Module &module);
std::string Disassembly(const Module &module);

} // namespace yrvo::acs::vm
