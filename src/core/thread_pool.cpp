#include "core/thread_pool.h"

// Stand-in: the real pool starts up to 8 workers that run queued jobs.
void I_ThreadPoolInit() {}

// Stand-in: the real one wakes and joins every worker.
void I_ThreadPoolShutdown() {}
