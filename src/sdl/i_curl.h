// libcurl's calls, through the library loaded at the first transfer rather
// than with the program: a program that never downloads nor lists itself
// (most starts) does not pay for mapping and binding libcurl and the thirty
// libraries it brings.
#pragma once

#include <curl/curl.h>

struct curl_calls_t
{
	decltype(&::curl_global_init) global_init;
	decltype(&::curl_global_cleanup) global_cleanup;
	decltype(&::curl_easy_init) easy_init;
	decltype(&::curl_easy_cleanup) easy_cleanup;
	decltype(&::curl_easy_setopt) easy_setopt;
	decltype(&::curl_easy_getinfo) easy_getinfo;
	decltype(&::curl_easy_perform) easy_perform;
	decltype(&::curl_easy_strerror) easy_strerror;
	decltype(&::curl_easy_escape) easy_escape;
	decltype(&::curl_easy_unescape) easy_unescape;
	decltype(&::curl_free) free;
	decltype(&::curl_multi_init) multi_init;
	decltype(&::curl_multi_cleanup) multi_cleanup;
	decltype(&::curl_multi_add_handle) multi_add_handle;
	decltype(&::curl_multi_remove_handle) multi_remove_handle;
	decltype(&::curl_multi_perform) multi_perform;
	decltype(&::curl_multi_wait) multi_wait;
	decltype(&::curl_multi_info_read) multi_info_read;
};

// Loads libcurl at the first call (from any thread; once for the process) and
// returns its calls; null, with a console alert the first time, when the
// library or one of the calls is missing. The library stays loaded until exit.
const curl_calls_t *I_Curl();

// Puts other calls in place of the library's while it lives, as a test does
// to meet a library that fails.
class ScopedCurlCalls
{
public:
	explicit ScopedCurlCalls(const curl_calls_t &calls);
	~ScopedCurlCalls();
	ScopedCurlCalls(const ScopedCurlCalls &) = delete;
	ScopedCurlCalls &operator=(const ScopedCurlCalls &) = delete;

private:
	const curl_calls_t *before_;
};
