// A network namespace of the test's own, whose only device is the loopback
// one with the local network's broadcasts routed to it: the programs a test
// starts in it reach each other on 127.0.0.1 and the broadcast address, and
// nothing else; no other program of the machine (another test's server) hears
// or answers them. The X server stays reachable through its socket file.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace yrvo::test
{
class PrivateNetwork
{
public:
	PrivateNetwork()
	{
		int in[2], out[2];
		if (pipe(in) != 0)
			return;
		if (pipe(out) != 0)
		{
			close(in[0]);
			close(in[1]);
			return;
		}
		pid_ = fork();
		if (pid_ == 0)
		{
			prctl(PR_SET_PDEATHSIG, SIGKILL);
			dup2(in[0], STDIN_FILENO);
			dup2(out[1], STDOUT_FILENO);
			for (int fd : {in[0], in[1], out[0], out[1]})
				close(fd);
			// The namespace lasts while its first shell waits on the test's pipe.
			execl("/usr/bin/unshare", "unshare", "-rn", "/bin/sh", "-c",
				"ip link set lo up && ip route add 255.255.255.255/32 dev lo || exit 3\n"
				"echo ready\nread line\n",
				static_cast<char *>(nullptr));
			_exit(127);
		}
		close(in[0]);
		close(out[1]);
		hold_ = in[1];
		std::string line;
		char c;
		while (pid_ > 0 && read(out[0], &c, 1) == 1 && c != '\n')
			line += c;
		close(out[0]);
		ready_ = line == "ready";
	}
	~PrivateNetwork()
	{
		if (hold_ >= 0)
			close(hold_);
		if (pid_ > 0)
		{
			kill(pid_, SIGKILL);
			waitpid(pid_, nullptr, 0);
		}
	}
	PrivateNetwork(const PrivateNetwork &) = delete;
	PrivateNetwork &operator=(const PrivateNetwork &) = delete;

	// Whether the machine let the test make it.
	bool ok() const { return ready_; }
	// The command that runs a program (the words that follow it) inside.
	std::vector<std::string> Within() const
	{
		return {"/usr/bin/nsenter", "--target", std::to_string(pid_), "--user", "--net", "--preserve-credentials",
			"--"};
	}

private:
	pid_t pid_ = -1;
	int hold_ = -1;
	bool ready_ = false;
};
} // namespace yrvo::test
