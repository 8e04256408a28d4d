// Writes the built-in sound rows from data/sounds/sfx.txt: the rows as an
// include file for the sound table and a header of one sfx_<name> constant
// per row. Usage: gen_sfx TABLE ROWS.inc NUMBERS.h
//
// Every row from 1 to 1380 is an effect: a row the table leaves out is named
// "s" and its four-digit number ("s0077"), with priority 64 and no caption.
//
// Refuses to write anything for a malformed table: a row outside 1-1380, a
// row or name given twice, a name over six characters or outside [a-z0-9],
// a skin slot outside -1..32 or a caption over 31 characters.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

constexpr int kLastBuiltinRow = 1380;
constexpr int kLastSkinSlot = 32;
constexpr std::size_t kMaxCaption = 31;

struct Row
{
	int number = 0;
	std::string name;
	int singular = 0, priority = 0, flags = 0, skin = -1;
	std::string caption;
};

bool PlainName(const std::string &name)
{
	if (name.empty() || name.size() > 6)
		return false;
	for (char c : name)
		if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
			return false;
	return true;
}

Row ParseRow(const std::string &line)
{
	std::istringstream words(line);
	Row row;
	if (!(words >> row.number >> row.name >> row.singular >> row.priority >> row.flags >> row.skin))
		throw std::invalid_argument("a row starts with six fields");
	std::getline(words >> std::ws, row.caption);
	while (!row.caption.empty() && (row.caption.back() == ' ' || row.caption.back() == '\r'))
		row.caption.pop_back();
	if (row.number < 1 || row.number > kLastBuiltinRow)
		throw std::invalid_argument("row outside 1-1380");
	if (!PlainName(row.name))
		throw std::invalid_argument("a name has one to six of a-z and 0-9");
	if (row.singular != 0 && row.singular != 1)
		throw std::invalid_argument("singular is 0 or 1");
	if (row.skin < -1 || row.skin > kLastSkinSlot)
		throw std::invalid_argument("skin slot outside -1..32");
	if (row.caption.size() > kMaxCaption || row.caption.find_first_of("\"\\") != std::string::npos)
		throw std::invalid_argument("a caption has at most 31 characters, no quote or backslash");
	return row;
}

std::vector<Row> ReadTable(const char *path)
{
	std::ifstream in(path);
	if (!in)
		throw std::runtime_error(std::string("cannot read ") + path);
	std::map<int, Row> rows;
	std::set<std::string> names;
	std::string line;
	for (int number = 1; std::getline(in, line); number++)
	{
		if (const std::size_t comment = line.find('#'); comment != std::string::npos)
			line.erase(comment);
		if (line.find_first_not_of(" \t\r") == std::string::npos)
			continue;
		try
		{
			Row row = ParseRow(line);
			if (rows.count(row.number) || !names.insert(row.name).second)
				throw std::invalid_argument("row or name given twice");
			rows.emplace(row.number, row);
		}
		catch (const std::invalid_argument &e)
		{
			throw std::runtime_error(std::string(path) + ":" + std::to_string(number) + ": " + e.what());
		}
	}
	std::vector<Row> table;
	for (int number = 1; number <= kLastBuiltinRow; number++)
	{
		if (const auto listed = rows.find(number); listed != rows.end())
		{
			table.push_back(listed->second);
			continue;
		}
		char name[8];
		std::snprintf(name, sizeof name, "s%04d", number);
		if (names.count(name))
			throw std::runtime_error(std::string(path) + ": \"" + name + "\" names another row than its own");
		table.push_back(Row{number, name, 0, 64, 0, -1, ""});
	}
	return table;
}

void WriteRows(const std::vector<Row> &table, const char *path)
{
	std::ofstream out(path);
	out << "// Made by gen_sfx from data/sounds/sfx.txt: {row, name, singular, priority, flags, skin slot, caption}.\n";
	for (const Row &row : table)
		out << "{" << row.number << ", \"" << row.name << "\", " << row.singular << ", " << row.priority << ", "
			<< row.flags << ", " << row.skin << ", \"" << row.caption << "\"},\n";
	if (!out)
		throw std::runtime_error(std::string("cannot write ") + path);
}

void WriteNumbers(const std::vector<Row> &table, const char *path)
{
	std::ofstream out(path);
	out << "// Made by gen_sfx from data/sounds/sfx.txt: the number of each built-in sound effect.\n"
		   "#pragma once\n\n#include <cstdint>\n\n";
	for (const Row &row : table)
		out << "inline constexpr int32_t sfx_" << row.name << " = " << row.number << ";\n";
	if (!out)
		throw std::runtime_error(std::string("cannot write ") + path);
}

} // namespace

int main(int argc, char **argv)
{
	if (argc != 4)
	{
		std::cerr << "usage: gen_sfx TABLE ROWS.inc NUMBERS.h\n";
		return 2;
	}
	try
	{
		const std::vector<Row> table = ReadTable(argv[1]);
		WriteRows(table, argv[2]);
		WriteNumbers(table, argv[3]);
	}
	catch (const std::exception &e)
	{
		std::cerr << "gen_sfx: " << e.what() << "\n";
		std::remove(argv[2]);
		std::remove(argv[3]);
		return 1;
	}
	return 0;
}
