// The work-stealing thread pool.
#pragma once

// Starts the pool's workers.
void I_ThreadPoolInit();
// Stops and joins the pool's workers.
void I_ThreadPoolShutdown();
