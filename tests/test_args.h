// Installs a command line for one test and puts the previous one back after it.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "console/m_argv.h"

// Points the global argument list at strings this object owns, so it must outlive their use, and
// nested objects must end in reverse order.
class ScopedArgs
{
public:
	ScopedArgs(std::initializer_list<std::string> list) : ScopedArgs(std::vector<std::string>(list)) {}
	explicit ScopedArgs(std::vector<std::string> list) : storage_(std::move(list))
	{
		for (std::string &s : storage_)
			pointers_.push_back(s.data());
		// Closes the list as C expects but stays out of myargc: two arguments give a count of 2
		// and three pointers.
		pointers_.push_back(nullptr);
		saved_argc_ = myargc;
		saved_argv_ = myargv;
		myargc = static_cast<int>(storage_.size());
		myargv = pointers_.data();
	}
	~ScopedArgs()
	{
		myargc = saved_argc_;
		myargv = saved_argv_;
		myargmalloc = 0;
	}
	ScopedArgs(const ScopedArgs &) = delete;
	ScopedArgs &operator=(const ScopedArgs &) = delete;

private:
	std::vector<std::string> storage_;
	std::vector<char *> pointers_;
	int saved_argc_;
	char **saved_argv_;
};
