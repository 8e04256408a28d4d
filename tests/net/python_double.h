// A test double written in Python (tools/), started on 127.0.0.1: it prints
// "port N" once it listens and is killed when the object goes.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace yrvo::test
{
class PythonDouble
{
public:
	// script: the path below the source tree; args: its command line; within: a command that runs it (one that
	// enters a network namespace), or none.
	PythonDouble(const std::string &script, const std::vector<std::string> &args,
		const std::vector<std::string> &within = {})
	{
		int fds[2];
		if (pipe(fds) != 0)
			return;
		pid_ = fork();
		if (pid_ == 0)
		{
			dup2(fds[1], STDOUT_FILENO);
			close(fds[0]);
			const std::string path = std::string(YRVO_SOURCE_ROOT) + "/" + script;
			std::vector<char *> argv;
			for (const std::string &word : within)
				argv.push_back(const_cast<char *>(word.c_str()));
			argv.push_back(const_cast<char *>("python3"));
			argv.push_back(const_cast<char *>(path.c_str()));
			for (const std::string &arg : args)
				argv.push_back(const_cast<char *>(arg.c_str()));
			argv.push_back(nullptr);
			execvp(argv[0], argv.data());
			_exit(127);
		}
		close(fds[1]);
		std::string line;
		char c;
		while (read(fds[0], &c, 1) == 1 && c != '\n')
			line += c;
		close(fds[0]);
		if (line.rfind("port ", 0) == 0)
			base_ = "http://127.0.0.1:" + line.substr(5);
	}
	~PythonDouble()
	{
		if (pid_ > 0)
		{
			kill(pid_, SIGKILL);
			waitpid(pid_, nullptr, 0);
		}
	}
	PythonDouble(const PythonDouble &) = delete;
	PythonDouble &operator=(const PythonDouble &) = delete;
	// "http://127.0.0.1:PORT", or empty when it did not start.
	const std::string &base() const { return base_; }

private:
	std::string base_;
	pid_t pid_ = -1;
};
} // namespace yrvo::test
