/*
 * Turns a parsed Module into text in two ways without changing it. Listing walks the module's
 * tables in a fixed order and writes one line per entry, so equal tables give equal text.
 * Disassembly takes the script and function offsets as region starts and decodes the bytes between
 * them. Names are held as string numbers, so both resolve them through the table in the module's
 * environment, and Quote escapes them so that no name can break a line. The module must already be
 * read.
 */
#include "acs/vm/listing.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "acs/vm/environment.h"
#include "acs/vm/module.h"
#include "acs/vm/pcodes.h"

namespace yrvo::acs::vm
{

namespace
{
// A 64-bit value takes at most 16 digits, so with "0x" and the terminator 19 of the 24 bytes are
// used.
std::string Hex(uint64_t value)
{
	char text[24];
	std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
	return text;
}

// kNoString is tested first because it marks an absent name and is no number to look up in the
// string table.
std::string Name(const Module &module, uint32_t name)
{
	return name == kNoString ? std::string("(none)") : Quote(module.env.strings.text(name));
}

std::string ScriptFlags(uint32_t flags)
{
	std::string text;
	auto add = [&](const char *word) { text += (text.empty() ? "" : ",") + std::string(word); };
	if (flags & kScriptFlagNet)
		add("net");
	if (flags & kScriptFlagClientside)
		add("clientside");
	// Bits without a word are printed together as one decimal number, so an unfamiliar flag still
	// shows up in a listing.
	if (flags & ~(kScriptFlagNet | kScriptFlagClientside))
		add(std::to_string(flags & ~(kScriptFlagNet | kScriptFlagClientside)).c_str());
	return text;
}

// A named script is shown by its quoted name, because its number is only a negative reference into
// the name table.
std::string ScriptTitle(const Module &module, const ScriptInfo &script)
{
	return script.name != kNoString ? Name(module, script.name) : std::to_string(script.number);
}
} // namespace

std::string Quote(std::string_view text)
{
	std::string out = "\"";
	for (const char c : text)
	{
		// Where char is signed, a byte from 0x80 up would be negative and %02X would print it
		// widened. As unsigned char, byte 0xE9 gives \xE9.
		const unsigned char u = static_cast<unsigned char>(c);
		if (c == '"' || c == '\\')
			out += std::string("\\") + c;
		else if (c == '\n')
			out += "\\n";
		else if (c == '\t')
			out += "\\t";
		else if (u < 0x20 || u >= 0x7F)
		{
			char hex[8];
			std::snprintf(hex, sizeof hex, "\\x%02X", u);
			out += hex;
		}
		else
			out += c;
	}
	return out + "\"";
}

std::string Listing(const Module &module)
{
	std::string out;
	auto line = [&](const std::string &text) { out += text + "\n"; };
	line(std::string("layout ") + LayoutName(module.layout));
	if (module.library)
		line("library");
	if (module.layout != Layout::kNone)
		line("code " + Hex(module.codeBegin) + " to " + Hex(module.codeEnd));
	for (const ScriptInfo &script : module.scripts)
	{
		std::string text = "script " + ScriptTitle(module, script) + " type " + std::to_string(script.type) + " args " +
			std::to_string(script.args) + " locals " + std::to_string(script.locals);
		if (script.flags)
			text += " flags " + ScriptFlags(script.flags);
		line(text + " at " + Hex(script.offset));
	}
	for (std::size_t i = 0; i < module.strings.size(); i++)
		line("string " + std::to_string(i) + " " + Quote(module.env.strings.text(module.strings[i])));
	for (std::size_t i = 0; i < module.functions.size(); i++)
	{
		const FunctionInfo &f = module.functions[i];
		std::string text = "function " + std::to_string(i) + " " + Name(module, f.name) + " args " +
			std::to_string(f.args) + " locals " + std::to_string(f.locals) + (f.returns ? " returns" : "");
		// An import that found no library is no error while loading; the null library pointer is
		// reported here instead.
		if (!f.imported())
			text += " at " + Hex(f.offset);
		else if (f.library)
			text += " imported from " + Name(*f.library, f.library->name.name);
		else
			text += " imported, not found";
		line(text);
	}
	for (std::size_t i = 0; i < module.variables.size(); i++)
	{
		const MapVariable &v = module.variables[i];
		// The table is grown up to the highest number used, so it can hold untouched gaps. Entries
		// with nothing but defaults are left out, which also hides a variable explicitly set to 0.
		if (v.value == 0 && !v.string && v.exported == kNoString)
			continue;
		std::string text = "mapvar " + std::to_string(i) + " = " + std::to_string(v.value);
		if (v.string)
			text += " string";
		if (v.exported != kNoString)
			text += " export " + Name(module, v.exported);
		line(text);
	}
	for (const MapArray &a : module.arrays)
	{
		std::string text = "array " + std::to_string(a.number) + " size " + std::to_string(a.size);
		if (!a.values.empty())
		{
			text += " =";
			for (const int32_t value : a.values)
				text += " " + std::to_string(value);
		}
		if (!a.tags.empty())
		{
			text += " tags";
			for (const uint8_t tag : a.tags)
				text += " " + std::to_string(tag);
		}
		if (a.string)
			text += " string";
		if (a.exported != kNoString)
			text += " export " + Name(module, a.exported);
		line(text);
	}
	for (const ImportedVariable &v : module.importedVariables)
		line("import mapvar " + std::to_string(v.number) + " " + Name(module, v.name));
	for (const ImportedArray &a : module.importedArrays)
		line("import array " + std::to_string(a.number) + " size " + std::to_string(a.size) + " " +
			Name(module, a.name));
	for (std::size_t i = 0; i < module.libraryNames.size(); i++)
	{
		std::string text = "load " + Name(module, module.libraryNames[i]);
		// Library pointers are added one at a time after all the names are read, so the pointer
		// list can be shorter than the name list. The size test comes before the access.
		if (i < module.libraries.size() && module.libraries[i])
		{
			const Module &lib = *module.libraries[i];
			text += lib.layout == Layout::kNone ? " (empty)" : std::string(" (") + LayoutName(lib.layout) + ")";
		}
		line(text);
	}
	for (const uint32_t jump : module.jumps)
		line("jump " + Hex(jump));
	for (const std::string &id : module.unknownChunks)
		line("skipped chunk " + id);
	return out;
}

std::string Disassembly(const Module &module)
{
	// Regions from each script's and function's start to the next start or the code's end.
	std::set<uint32_t> starts;
	// Kept apart from the set of starts: a script and a function at one offset share a region but
	// each needs its title.
	std::vector<std::pair<uint32_t, std::string>> titles;
	for (const ScriptInfo &script : module.scripts)
	{
		starts.insert(script.offset);
		titles.push_back({script.offset, "script " + ScriptTitle(module, script)});
	}
	for (std::size_t i = 0; i < module.functions.size(); i++)
		if (!module.functions[i].imported())
		{
			starts.insert(module.functions[i].offset);
			titles.push_back({module.functions[i].offset,
				"function " + std::to_string(i) + " " + Name(module, module.functions[i].name)});
		}
	// Stable, so titles at one offset keep the order they were added in: scripts first, then
	// functions.
	std::stable_sort(titles.begin(), titles.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
	std::string out;
	const bool compressed = Compressed(module.layout);
	for (auto it = starts.begin(); it != starts.end(); ++it)
	{
		const uint32_t begin = *it;
		const uint32_t end = std::next(it) == starts.end() ? module.codeEnd : *std::next(it);
		for (const auto &[at, title] : titles)
			if (at == begin)
				out += title + ":\n";
		for (std::size_t at = begin; at < end;)
		{
			Instruction ins;
			// The decoder gets the region's end as its limit, not the code's end, so one region's
			// instructions are not read out of the next one.
			const bool ok = DecodeInstruction(module.bytes.data(), end, at, compressed, ins);
			char head[32];
			std::snprintf(head, sizeof head, "  %06zX  ", at);
			if (!ok)
			{
				// A nonzero size means an opcode was read but not accepted. Either way the next
				// instruction's position is unknown, so the region ends here and decoding resumes
				// at the next start.
				out += head + (ins.size ? "? opcode " + std::to_string(ins.opcode) : std::string("? cut short")) + "\n";
				break;
			}
			std::string text = std::string(head) + std::string(ins.code->name);
			// Operands are stored unsigned but shown signed: 0xFFFFFFFF prints as -1.
			for (const uint32_t operand : ins.operands)
				text += " " + std::to_string(static_cast<int32_t>(operand));
			out += text + "\n";
			at += ins.size;
		}
	}
	return out;
}

} // namespace yrvo::acs::vm
