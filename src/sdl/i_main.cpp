#include "d_main.h"
#include "i_system.h"
#include "m_argv.h"

// Stand-in: the real entry opens the log file, starts the platform layer and
// turns escaping exceptions into fatal errors.
int main(int argc, char **argv)
{
	myargc = argc;
	myargv = argv;
	D_YRVOMain();
	D_YRVOLoop();
	return 0;
}
