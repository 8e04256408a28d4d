#include "process_helpers.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// Display tests run only the programs they name.
#ifndef YRVO_PROGRAM_PATH
#define YRVO_PROGRAM_PATH ""
#endif

pid_t start_program(const ProgramOptions &options, int *output_fd)
{
	int pipefd[2];
	if (pipe(pipefd) != 0)
		return -1;
	pid_t pid = fork();
	if (pid == 0)
	{
		int devnull = open("/dev/null", O_RDONLY);
		dup2(devnull, STDIN_FILENO);
		dup2(pipefd[1], STDOUT_FILENO);
		dup2(pipefd[1], STDERR_FILENO);
		close(pipefd[0]);
		if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0)
			_exit(127);
		if (options.no_datadir)
			unsetenv("QUELVARINEWADDIR");
		else
			setenv("QUELVARINEWADDIR", options.datadir.empty() ? YRVO_DATA_DIR : options.datadir.c_str(), 1);
		if (!options.display)
		{
			unsetenv("DISPLAY");
			unsetenv("WAYLAND_DISPLAY");
		}
		if (options.home.empty())
			unsetenv("HOME");
		else
			setenv("HOME", options.home.c_str(), 1);
		const char *program = options.program.empty() ? YRVO_PROGRAM_PATH : options.program.c_str();
		std::vector<char *> argv;
		for (const std::string &word : options.within)
			argv.push_back(const_cast<char *>(word.c_str()));
		argv.push_back(const_cast<char *>(program));
		// The game never reaches the rendezvous and STUN servers of its defaults
		// from a test: a test that wants them names its doubles after these.
		static char rendezvous[] = "+holepunchserver", stun[] = "+stunserver", none[] = "";
		if (options.program.empty())
			for (char *arg : {rendezvous, none, stun, none})
				argv.push_back(arg);
		// A hosting game that names no port takes one the system has free: the
		// default one may be another program's (a test of another build), and a
		// host that cannot bind it stops or says so over its screen.
		static char portoption[] = "-port", anyport[] = "0";
		const auto given = [&](const char *option) {
			return std::find(options.args.begin(), options.args.end(), option) != options.args.end();
		};
		if (options.program.empty() && (given("-dedicated") || given("-server")) && !given("-port") &&
			!given("-serverport"))
			for (char *arg : {portoption, anyport})
				argv.push_back(arg);
		for (const std::string &arg : options.args)
			argv.push_back(const_cast<char *>(arg.c_str()));
		argv.push_back(nullptr);
		execv(argv[0], argv.data());
		_exit(127);
	}
	close(pipefd[1]);
	*output_fd = pipefd[0];
	return pid;
}

ProgramRun finish_program(pid_t pid, int output_fd)
{
	ProgramRun run{};
	char buffer[4096];
	ssize_t n;
	while ((n = read(output_fd, buffer, sizeof buffer)) > 0)
		run.output.append(buffer, static_cast<size_t>(n));
	close(output_fd);
	waitpid(pid, &run.status, 0);
	return run;
}

ProgramRun run_program(const ProgramOptions &options)
{
	int fd = -1;
	pid_t pid = start_program(options, &fd);
	return finish_program(pid, fd);
}
