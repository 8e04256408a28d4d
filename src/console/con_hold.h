// Holding back the terminal and log copies of console messages.
#pragma once

// While a hold lives, the terminal and log copies of every message wait and
// go out together when the last hold ends (full pieces of 8,190 bytes go at
// once): a loader printing a line per definition then writes the terminal
// and log file a few times instead of once a line. The text and its order
// stay as they are; the console's own buffer and the debug file take each
// message at once. Holds nest.
class ConsoleOutputHold
{
public:
	ConsoleOutputHold();
	~ConsoleOutputHold();
	ConsoleOutputHold(const ConsoleOutputHold &) = delete;
	ConsoleOutputHold &operator=(const ConsoleOutputHold &) = delete;
};
// Sends what waits now: an error that ends the program calls it before its
// own message.
void CON_FlushHeldOutput();
// What waits, for a crash report to write first; no lock is taken, as the
// crashing thread is the only one left printing.
const char *CON_HeldOutput();
