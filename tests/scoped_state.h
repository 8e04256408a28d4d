// Test helpers: files written into test folders, and environment variables and
// the working folder restored at the end of a scope.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

// Writes a file below root, creating the folders on the way; returns its path.
inline std::string WriteFile(const std::filesystem::path &root, const std::filesystem::path &relative,
	const std::string &contents = "x")
{
	const std::filesystem::path file = root / relative;
	std::filesystem::create_directories(file.parent_path());
	std::ofstream(file, std::ios::binary) << contents;
	return file.string();
}

class ScopedEnv
{
public:
	// Sets (or, with nullptr, removes) a variable until the end of the scope.
	ScopedEnv(const char *name, const char *value) : name_(name)
	{
		if (const char *old = std::getenv(name))
			old_ = old;
		if (value)
			setenv(name, value, 1);
		else
			unsetenv(name);
	}
	~ScopedEnv()
	{
		if (old_)
			setenv(name_.c_str(), old_->c_str(), 1);
		else
			unsetenv(name_.c_str());
	}
	ScopedEnv(const ScopedEnv &) = delete;
	ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
	std::string name_;
	std::optional<std::string> old_;
};

class ScopedWorkingFolder
{
public:
	ScopedWorkingFolder() : old_(std::filesystem::current_path()) {}
	~ScopedWorkingFolder() { std::filesystem::current_path(old_); }

private:
	std::filesystem::path old_;
};
