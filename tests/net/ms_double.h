// The master server double (tools/msdouble) on 127.0.0.1.
#pragma once

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "net/python_double.h"
#include "temp_dir.hpp"

namespace yrvo::test
{
// tools/msdouble serving from a folder of its own, which also holds its log and answer files.
class MasterServerDouble
{
public:
	MasterServerDouble() = default;
	// The double run by a command of its own (one that enters a network namespace).
	explicit MasterServerDouble(const std::vector<std::string> &within) : within_(within) {}
	const std::string &base() const { return base_; }
	std::string Requests() const
	{
		std::ifstream in(folder_.file("requests.log"), std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), {});
	}
	// An answer file: "status", "delay", "list", "version" or "rules"; empty text removes it.
	void Answer(const std::string &name, const std::string &text) const
	{
		if (text.empty())
			std::remove(folder_.file(name).c_str());
		else
			std::ofstream(folder_.file(name), std::ios::binary) << text;
	}

private:
	TempDir folder_;
	std::vector<std::string> within_;
	PythonDouble process_{"tools/msdouble/ms_double.py", {folder_.path().string()}, within_};
	std::string base_ = process_.base().empty() ? "" : process_.base() + "/";
};
} // namespace yrvo::test
