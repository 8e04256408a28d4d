#include "net/d_clisrv.h"
#include "core/calltrace.h"

// Stand-in: the real one tells the server or every node that this machine
// leaves, closes the connection and clears the net-game state.
void D_QuitNetGame() {}

// Stand-in: the real one deletes a paused download's partial file.
void CL_AbortDownloadResume() {}

// Stand-in: the real one is true for a running server or a fully joined client.
bool Playing()
{
	return false;
}

// Stand-in: the real one answers and resends packets while the game waits;
// this one only notes the call.
void NetKeepAlive()
{
	CallTrace_Note("NetKeepAlive");
}
