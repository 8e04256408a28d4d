// acsasm [-o OUT] FILE: writes the module FILE describes (to OUT, or FILE with
// .o for its extension). acsasm --dump FILE: lists a module with its code.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "acsasm/acsasm.h"

int main(int argc, char **argv)
{
	std::string out, in;
	bool dump = false;
	for (int i = 1; i < argc; i++)
	{
		const std::string arg = argv[i];
		if (arg == "--dump")
			dump = true;
		else if (arg == "-o" && i + 1 < argc)
			out = argv[++i];
		else if (in.empty())
			in = arg;
		else
		{
			std::cerr << "acsasm: one file only\n";
			return 2;
		}
	}
	if (in.empty())
	{
		std::cerr << "usage: acsasm [-o OUT] FILE | acsasm --dump FILE\n";
		return 2;
	}
	std::ifstream file(in, std::ios::binary);
	if (!file)
	{
		std::cerr << "acsasm: cannot read " << in << "\n";
		return 2;
	}
	// The extra parentheses around the first iterator stop the line from being parsed as the
	// declaration of a function named text.
	const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	if (dump)
	{
		const std::string listing = yrvo::acsasm::Dump(std::vector<uint8_t>(text.begin(), text.end()));
		std::cout << listing;
		// Dump reports a refusal in its listing text, so the prefix decides the exit status: 1 for
		// a refused module, as for an AsmError below, while 2 stands for bad arguments or file
		// trouble.
		return listing.starts_with("refused:") ? 1 : 0;
	}
	try
	{
		const std::vector<uint8_t> bytes = yrvo::acsasm::Assemble(text);
		if (out.empty())
		{
			const std::size_t dot = in.find_last_of('.');
			// A dot counts as the start of an extension when no slash follows it: a.b/song becomes
			// a.b/song.o, and song.txt becomes song.o.
			out = (dot == std::string::npos || in.find('/', dot) != std::string::npos ? in : in.substr(0, dot)) + ".o";
		}
		std::ofstream o(out, std::ios::binary);
		o.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
		// One test covers a failed open and a failed write, since both leave the stream in a
		// failed state.
		if (!o)
		{
			std::cerr << "acsasm: cannot write " << out << "\n";
			return 2;
		}
	}
	catch (const yrvo::acsasm::AsmError &e)
	{
		std::cerr << in << ": " << e.what() << "\n";
		return 1;
	}
	return 0;
}
