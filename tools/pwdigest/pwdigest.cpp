// Reads one password a line and prints its digest text (Base64), made the
// way the game hashes a typed password.
#include <cstdio>
#include <iostream>
#include <string>

#include "app/d_hooks.h"
#include "game/m_pw.h"

int main()
{
	D_InstallHooks();
	std::string line;
	while (std::getline(std::cin, line))
	{
		const std::string digest = M_PasswordDigestText(line.c_str());
		if (digest.empty())
		{
			std::fprintf(stderr, "no memory to hash a password\n");
			return 1;
		}
		std::printf("%s\n", digest.c_str());
	}
	return 0;
}
