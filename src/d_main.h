// Game start-up and the main loop.
#pragma once

void D_YRVOMain();
[[noreturn]] void D_YRVOLoop();
