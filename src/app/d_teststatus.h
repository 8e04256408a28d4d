// The game's own state for the window tests. Started with "-teststatus FILE",
// the program writes one line to FILE after each frame it draws:
//   frame=12 gametic=340 state=1 map=1 leveltime=300 starttime=260 card=141/105 menu=0 paused=0 item=3/1/0
//   box=1/9/0 scores=0
// (card: the title card's tic and its end tic, 0/0 where the level has none;
// item: the first view's player's item kind, amount, and 1 while its roulette
// spins; box: the menus' message box shown, its fade-in step of 9, and its
// closing count once answered; scores: the rankings toggled on). A test presses its keys when the game says it is ready
// and judges the window it reads through the X server by the frame the line names.
#pragma once

// Opens the file the parameter names, if given; the file is started empty.
void D_OpenTestStatus();
// Writes the line of the frame just drawn (nothing without the parameter).
void D_WriteTestStatus();
// Closes the file; the next D_OpenTestStatus starts again.
void D_ResetTestStatus();
