// Start-up shared by the fuzz targets: the foundation with its hooks, quiet
// output, and a scratch home folder that is also the working folder, so that
// whatever a fuzzed command reads or writes stays inside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The console language with the built-in settings registered; once per process.
void fuzz_start_console();
// Puts the precise timer on a clock that only sleeping moves, at once: code
// that waits out seconds on the wall clock (the acknowledgements a closing
// connection waits for) then costs no real time. Once per process.
void fuzz_use_instant_clock();
// The scratch folder (the home folder and the working folder).
const std::string &fuzz_home();
// Writes bytes to a file of the scratch folder and returns its path.
std::string fuzz_write_file(const char *name, const uint8_t *data, std::size_t size);
// Adds a one-map Race archive ("level.pk3" of the scratch folder, map MAP01) as a running game adds one; once per
// process.
void fuzz_load_race_archive_once();
// Runs what the buffer holds, ticking through at most a few waits.
void fuzz_run_buffer();
// Runs console text that may spell "quit": ending the program is what it asks,
// so it ends this input (the buffer emptied), not the fuzzer. The target links
// with -Wl,--wrap=_Z6I_Quitv (yrvo_fuzz_quits in fuzz/CMakeLists.txt).
void fuzz_until_quit(void (*run)(const void *context), const void *context);
