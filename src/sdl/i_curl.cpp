/*
 * Resolves libcurl's functions at run time into one table of pointers shared by the process.
 * I_Curl hands out that table, or the one a live ScopedCurlCalls has put in its place.
 */
#include "sdl/i_curl.h"

#include <SDL.h>

#include <atomic>

#include "console/console.h"

namespace
{

// The runtime name of the library the headers come from (Debian's libcurl4).
constexpr const char *kCurlLibrary = "libcurl.so.4";

// The pointer type is deduced from the field, so the cast always matches the table's declaration.
template <typename Call>
bool Bind(void *library, const char *name, Call &call)
{
	call = reinterpret_cast<Call>(SDL_LoadFunction(library, name));
	return call != nullptr;
}

bool BindAll(void *library, curl_calls_t &calls)
{
	return Bind(library, "curl_global_init", calls.global_init) &&
		Bind(library, "curl_global_cleanup", calls.global_cleanup) &&
		Bind(library, "curl_easy_init", calls.easy_init) && Bind(library, "curl_easy_cleanup", calls.easy_cleanup) &&
		Bind(library, "curl_easy_setopt", calls.easy_setopt) &&
		Bind(library, "curl_easy_getinfo", calls.easy_getinfo) &&
		Bind(library, "curl_easy_perform", calls.easy_perform) &&
		Bind(library, "curl_easy_strerror", calls.easy_strerror) &&
		Bind(library, "curl_easy_escape", calls.easy_escape) &&
		Bind(library, "curl_easy_unescape", calls.easy_unescape) && Bind(library, "curl_free", calls.free) &&
		Bind(library, "curl_multi_init", calls.multi_init) &&
		Bind(library, "curl_multi_cleanup", calls.multi_cleanup) &&
		Bind(library, "curl_multi_add_handle", calls.multi_add_handle) &&
		Bind(library, "curl_multi_remove_handle", calls.multi_remove_handle) &&
		Bind(library, "curl_multi_perform", calls.multi_perform) &&
		Bind(library, "curl_multi_wait", calls.multi_wait) &&
		Bind(library, "curl_multi_info_read", calls.multi_info_read);
}

const curl_calls_t *Load()
{
	void *library = SDL_LoadObject(kCurlLibrary);
	// Static, so the returned pointer stays valid after the function ends. It is handed out only
	// when every call was bound.
	static curl_calls_t calls{};
	if (library && BindAll(library, calls))
		return &calls;
	CONS_Alert(ALERT_ERROR, "Web transfers are off: %s could not be loaded (%s)\n", kCurlLibrary,
		library ? "a call is missing" : SDL_GetError());
	if (library)
		SDL_UnloadObject(library);
	return nullptr;
}

std::atomic<const curl_calls_t *> replacement{nullptr};

} // namespace

const curl_calls_t *I_Curl()
{
	// Checked on every call and before the load, so a replacement in place from the start keeps
	// the library from being loaded at all.
	if (const curl_calls_t *calls = replacement.load())
		return calls;
	// A function's static is made once, the other threads waiting for it.
	static const curl_calls_t *const calls = Load();
	// A failed load is remembered as null too and is not tried again.
	return calls;
}

// Only the address is kept, so calls must outlive this object. Scopes may nest, but must end in
// reverse order for each to restore the table it found.
ScopedCurlCalls::ScopedCurlCalls(const curl_calls_t &calls) : before_(replacement.exchange(&calls)) {}

ScopedCurlCalls::~ScopedCurlCalls()
{
	replacement.store(before_);
}
