// The master server's HTTP requests (libcurl's easy interface) and the readers of its answers.
#include "net/http_mserv.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "console/con_display.h"
#include "console/console.h"
#include "sdl/i_curl.h"
#include "sdl/i_system.h"
#include "sdl/i_tty.h"

namespace
{
constexpr const char *APPLICATION = "Quelvarine";
// Lists and rules are short texts; anything longer is no answer of a master server.
constexpr std::size_t BODY_LIMIT = 64 * 1024;
constexpr std::size_t TOKEN_LIMIT = 255;
constexpr std::size_t ERROR_LINE_LIMIT = 256;

std::mutex hms_api_mutex;
std::string hms_api;
// The parameters and the listing's token are read by every worker thread.
std::mutex hms_state_mutex;
hms_params_t hms_params;
std::string hms_server_token;
std::once_flag hms_started;

// libcurl, loaded and started once; false when it is missing.
bool StartLibrary()
{
	const curl_calls_t *curl = I_Curl();
	if (!curl)
		return false;
	// The clean-up runs at the very end of the process, after the worker threads have been waited for.
	std::call_once(hms_started, [curl] {
		curl->global_init(CURL_GLOBAL_ALL);
		std::atexit(curl->global_cleanup);
	});
	return true;
}

// The library's calls, once StartLibrary has found it (every request holds a handle of it).
const curl_calls_t &Curl()
{
	return *I_Curl();
}

// Printable text of an answer for the console: control bytes become '?'.
std::string Printable(std::string_view text, bool keep_newlines = false)
{
	std::string out(text);
	for (char &c : out)
		if (static_cast<unsigned char>(c) < 0x20 && !(keep_newlines && c == '\n'))
			c = '?';
	return out;
}

void Print(const std::string &text)
{
	if (con_startup)
		I_OutputMsg("%s", text.c_str());
	else
		CONS_Printf("%s", text.c_str());
}

void ContactError(const char *from)
{
	CONS_Alert(ALERT_ERROR, "There was a problem contacting the master server...\n");
	CONS_Printf("\x85%s", from);
}

struct Request
{
	CURL *curl = nullptr;
	std::string body;
	bool overflowed = false;
	hms_params_t params;
	std::string token;         // the listing's token when the request was built
	std::string escaped_token; // the access token as the address carries it
	curl_slist *headers = nullptr;

	Request() = default;
	Request(const Request &) = delete;
	Request &operator=(const Request &) = delete;
	~Request()
	{
		if (curl)
			Curl().easy_cleanup(curl);
	}
	std::string Mask(std::string text) const
	{
		return HMS_MaskSecrets(std::move(text), escaped_token.empty() ? params.token : escaped_token, token);
	}
};

std::size_t Collect(char *data, std::size_t size, std::size_t count, void *context)
{
	auto *request = static_cast<Request *>(context);
	const std::size_t length = size * count;
	if (request->body.size() + length > BODY_LIMIT)
	{
		request->overflowed = true;
		return 0;
	}
	request->body.append(data, length);
	return length;
}

// The protocol's lines go to the log with the secrets masked.
int Debug(CURL *, curl_infotype type, char *data, std::size_t size, void *context)
{
	if (!logstream || (type != CURLINFO_TEXT && type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT))
		return 0;
	const auto *request = static_cast<const Request *>(context);
	const std::string text = request->Mask(std::string(data, size));
	std::fwrite(text.data(), 1, text.size(), logstream);
	std::fflush(logstream);
	return 0;
}

std::string Escape(CURL *curl, const std::string &text)
{
	char *escaped = Curl().easy_escape(curl, text.c_str(), static_cast<int>(text.size()));
	std::string out = escaped ? escaped : "";
	Curl().free(escaped);
	return out;
}

// A request for api/path?v=2.2 with the access token; path is already escaped where it must be.
bool Connect(Request &request, const std::string &path)
{
	{
		std::lock_guard<std::mutex> lock(hms_state_mutex);
		request.params = hms_params;
		request.token = hms_server_token;
	}
	const std::string api = HMS_api();
	if (api.empty())
	{
		ContactError("No master server address is set.\n");
		return false;
	}
	if (!StartLibrary())
	{
		ContactError("Web transfers are off: libcurl could not be loaded.\n");
		return false;
	}
	request.curl = Curl().easy_init();
	if (!request.curl)
	{
		ContactError("From curl_easy_init.\n");
		return false;
	}
	std::string url = api + "/" + path + "?v=2.2";
	if (!request.params.token.empty())
	{
		request.escaped_token = Escape(request.curl, request.params.token);
		url += "&token=" + request.escaped_token;
	}
	Print(request.Mask("HMS: connecting '" + url + "'...\n"));

	CURL *curl = request.curl;
	Curl().easy_setopt(curl, CURLOPT_URL, url.c_str());
	if (request.params.debug)
	{
		Curl().easy_setopt(curl, CURLOPT_VERBOSE, 1L);
		Curl().easy_setopt(curl, CURLOPT_DEBUGFUNCTION, Debug);
		Curl().easy_setopt(curl, CURLOPT_DEBUGDATA, &request);
	}
	if (!request.params.bindaddr.empty())
		Curl().easy_setopt(curl, CURLOPT_INTERFACE, request.params.bindaddr.c_str());
	Curl().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
	Curl().easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
	Curl().easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
	Curl().easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
	Curl().easy_setopt(curl, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4);
	Curl().easy_setopt(curl, CURLOPT_TIMEOUT, request.params.timeout);
	Curl().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
	Curl().easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
	Curl().easy_setopt(curl, CURLOPT_WRITEDATA, &request);
	return true;
}

bool Perform(Request &request)
{
	const CURLcode code = Curl().easy_perform(request.curl);
	if (code != CURLE_OK)
	{
		char from[CURL_ERROR_SIZE + 64];
		if (request.overflowed)
			std::snprintf(from, sizeof from, "The answer is longer than %zu bytes.\n", BODY_LIMIT);
		else
			std::snprintf(from, sizeof from, "From curl_easy_perform: %s\n", Curl().easy_strerror(code));
		ContactError(from);
		return false;
	}
	long status = 0;
	Curl().easy_getinfo(request.curl, CURLINFO_RESPONSE_CODE, &status);
	if (status == 200)
		return true;
	const std::size_t newline = request.body.find('\n');
	const std::string line = Printable(std::string_view(request.body).substr(0, std::min(newline, ERROR_LINE_LIMIT)));
	CONS_Alert(ALERT_ERROR, "There was a problem contacting the master server...\n");
	CONS_Printf("\x85Master server error %ld: %s%s\n", status, line.c_str(),
		newline == std::string::npos ? " (malformed)" : "");
	return false;
}

std::string_view FirstLine(std::string_view body)
{
	std::string_view line = body.substr(0, body.find('\n'));
	if (!line.empty() && line.back() == '\r')
		line.remove_suffix(1);
	return line;
}

// Copies text into a field of width bytes, cut and terminated.
void CopyField(char *field, std::size_t width, std::string_view text)
{
	const std::size_t length = std::min(text.size(), width - 1);
	std::memcpy(field, text.data(), length);
	field[length] = '\0';
}

// The characters of a host name or a numeric address (IPv6 brackets
// included), and of a port.
constexpr std::array<bool, 256> CharacterTable(std::string_view allowed)
{
	std::array<bool, 256> table{};
	for (const char c : allowed)
		table[static_cast<unsigned char>(c)] = true;
	return table;
}
constexpr auto HOST_CHARACTERS = CharacterTable("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.:-[]");
constexpr auto PORT_CHARACTERS = CharacterTable("0123456789");

// Copies the run of allowed characters that text begins with into a field of
// width bytes, cut and terminated; the run's length.
std::size_t CopyRun(char *field, std::size_t width, std::string_view text, const std::array<bool, 256> &allowed)
{
	std::size_t run = 0;
	while (run < text.size() && allowed[static_cast<unsigned char>(text[run])])
		run++;
	CopyField(field, width, text.substr(0, run));
	return run;
}

// The name as the browser shows it, into the whole field: cut, control bytes
// as blanks, zeros after it. (A fixed width: the compiler checks many bytes at once.)
void CopyServerName(char (&field)[sizeof msg_server_t::name], std::string_view name)
{
	char text[sizeof field] = {};
	const std::size_t length = std::min(name.size(), sizeof text - 1);
	std::memcpy(text, name.data(), length);
	for (char &c : text)
		c = static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
	std::memset(text + length, 0, sizeof text - length);
	std::memcpy(field, text, sizeof text);
}

// A list line "ADDRESS PORT NAME" into entry: false unless the address and
// the port are there, each a run of its characters ending at a blank (the
// port may end the line) and the port at most five digits.
bool ReadServerLine(std::string_view line, msg_server_t &entry)
{
	const std::size_t address = CopyRun(entry.ip, sizeof entry.ip, line, HOST_CHARACTERS);
	if (address == 0 || address == line.size() || line[address] != ' ')
		return false;
	const std::string_view after = line.substr(address + 1);
	const std::size_t port = CopyRun(entry.port, sizeof entry.port, after, PORT_CHARACTERS);
	if (port == 0 || port > 5 || (port < after.size() && after[port] != ' '))
		return false;
	// (Within after even when empty: a view without data would hand memcpy a null pointer.)
	const std::string_view name = after.substr(std::min(port + 1, after.size()));
	CopyServerName(entry.name, name);
	return true;
}

// "servers/TOKEN/action" for the listing's token, or empty without one. The
// token is the master server's text: escaped, it stays one part of the path.
std::string ListingPath(const char *action, std::string &token)
{
	{
		std::lock_guard<std::mutex> lock(hms_state_mutex);
		token = hms_server_token;
	}
	CURL *escaper = token.empty() || !StartLibrary() ? nullptr : Curl().easy_init();
	if (!escaper)
		return {};
	const std::string path = "servers/" + Escape(escaper, token) + "/" + action;
	Curl().easy_cleanup(escaper);
	return path;
}

// A form body or a bodyless POST.
void Post(Request &request, const std::string *form)
{
	if (form)
		Curl().easy_setopt(request.curl, CURLOPT_COPYPOSTFIELDS, form->c_str());
	else
		Curl().easy_setopt(request.curl, CURLOPT_CUSTOMREQUEST, "POST");
}
} // namespace

void HMS_set_api(const char *address)
{
	std::string api = address ? address : "";
	while (!api.empty() && api.back() == '/')
		api.pop_back();
	std::lock_guard<std::mutex> lock(hms_api_mutex);
	hms_api = std::move(api);
}

std::string HMS_api()
{
	std::lock_guard<std::mutex> lock(hms_api_mutex);
	return hms_api;
}

void HMS_set_params(const hms_params_t &params)
{
	StartLibrary();
	std::lock_guard<std::mutex> lock(hms_state_mutex);
	hms_params = params;
}

void HMS_reset()
{
	HMS_set_api("");
	std::lock_guard<std::mutex> lock(hms_state_mutex);
	hms_params = {};
	hms_server_token.clear();
}

bool HMS_register()
{
	Request request;
	char path[64];
	std::snprintf(path, sizeof path, "games/%s/%d/servers/register", APPLICATION, MS_LISTING_VERSION);
	if (!Connect(request, path))
		return false;
	const std::string form = "port=" + std::to_string(request.params.port) +
		"&contact=" + Escape(request.curl, request.params.contact);
	Post(request, &form);
	std::string token;
	if (!Perform(request))
		return false;
	if (!HMS_ParseToken(request.body, token))
	{
		ContactError("The master server sent no listing token.\n");
		return false;
	}
	std::lock_guard<std::mutex> lock(hms_state_mutex);
	hms_server_token = std::move(token);
	return true;
}

bool HMS_update()
{
	Request request;
	std::string token;
	const std::string path = ListingPath("update", token);
	if (path.empty() || !Connect(request, path))
		return false;
	const std::string form = "title=" + Escape(request.curl, request.params.title);
	Post(request, &form);
	return Perform(request);
}

bool HMS_unlist()
{
	Request request;
	std::string token;
	const std::string path = ListingPath("unlist", token);
	if (path.empty())
		return false;
	bool ok = false;
	if (Connect(request, path))
	{
		Post(request, nullptr);
		ok = Perform(request);
	}
	std::lock_guard<std::mutex> lock(hms_state_mutex);
	if (hms_server_token == token)
		hms_server_token.clear();
	return ok;
}

void HMS_list_servers()
{
	Request request;
	if (!Connect(request, "servers") || !Perform(request))
		return;
	int length = 0;
	char *text = Curl().easy_unescape(request.curl, request.body.c_str(), static_cast<int>(request.body.size()),
		&length);
	if (!text)
		return;
	const std::string body = Printable(std::string_view(text, static_cast<std::size_t>(length)), true);
	Curl().free(text);
	std::string_view rest(body);
	while (!rest.empty())
	{
		const std::size_t newline = rest.find('\n');
		const std::string line(rest.substr(0, newline));
		CONS_Printf("\x80%s\n", line.c_str());
		if (newline == std::string_view::npos)
			break;
		rest.remove_prefix(newline + 1);
	}
}

msg_server_t *HMS_fetch_servers(msg_server_t *list, int32_t query, bool (*current)(int32_t query))
{
	Request request;
	char path[64];
	std::snprintf(path, sizeof path, "games/%s/%d/servers", APPLICATION, MS_LISTING_VERSION);
	if (!Connect(request, path) || !Perform(request))
		return nullptr;
	struct Query
	{
		int32_t query;
		bool (*current)(int32_t);
	} context{query, current};
	auto keep_going = [](void *c) {
		const auto *q = static_cast<const Query *>(c);
		return !q->current || q->current(q->query);
	};
	HMS_ParseServerList(request.body, list, MS_MAXSERVERS, keep_going, &context);
	return list;
}

int HMS_compare_mod_version(char *buffer, std::size_t size)
{
	Request request;
	char path[64];
	std::snprintf(path, sizeof path, "games/%s/version", APPLICATION);
	if (!Connect(request, path) || !Perform(request))
		return 0;
	const int result = HMS_ParseVersion(request.body, buffer, size);
	if (result == 0)
		ContactError("The master server's version answer is malformed.\n");
	return result;
}

bool HMS_fetch_rules(char *buffer, std::size_t size)
{
	Request request;
	if (!Connect(request, "rules") || !Perform(request))
		return false;
	if (HMS_ParseRules(request.body, buffer, size))
		return true;
	ContactError("The master server's rules have no end (malformed).\n");
	return false;
}

std::size_t HMS_ParseServerList(std::string_view body, msg_server_t *list, std::size_t capacity,
	bool (*keep_going)(void *context), void *context)
{
	std::size_t filled = 0, skipped = 0;
	while (!body.empty() && filled < capacity && (!keep_going || keep_going(context)))
	{
		const std::size_t newline = body.find('\n');
		std::string_view line = body.substr(0, newline);
		body.remove_prefix(newline == std::string_view::npos ? body.size() : newline + 1);
		if (!line.empty() && line.back() == '\r')
			line.remove_suffix(1);
		if (line.empty())
			continue;
		msg_server_t &entry = list[filled];
		if (!ReadServerLine(line, entry))
		{
			skipped++;
			continue;
		}
		entry.valid = 1;
		filled++;
	}
	list[filled] = {};
	if (skipped)
		CONS_Printf("\x85Skipped %zu lines of the server list (malformed)\n", skipped);
	return filled;
}

int HMS_ParseVersion(std::string_view body, char *buffer, std::size_t size)
{
	const std::string_view line = FirstLine(body);
	int32_t number = 0;
	const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), number);
	if (error != std::errc() || end == line.data())
		return 0;
	if (number == MS_LISTING_VERSION)
		return -1;
	const std::string_view rest = line.substr(static_cast<std::size_t>(end - line.data()));
	if (rest.size() < 2 || rest[0] != ' ' || !buffer || size == 0)
		return 0;
	CopyField(buffer, size, Printable(rest.substr(1)));
	return 1;
}

bool HMS_ParseRules(std::string_view body, char *buffer, std::size_t size)
{
	const std::size_t end = body.find("\n\n");
	if (end == std::string_view::npos || !buffer || size == 0)
		return false;
	CopyField(buffer, size, Printable(body.substr(0, end + 1), true));
	return true;
}

bool HMS_ParseToken(std::string_view body, std::string &token)
{
	const std::string_view line = FirstLine(body);
	if (line.empty() || line.size() > TOKEN_LIMIT ||
		!std::all_of(line.begin(), line.end(), [](char c) { return c > ' ' && c < 0x7F; }))
		return false;
	token.assign(line);
	return true;
}

std::string HMS_MaskSecrets(std::string text, std::string_view first, std::string_view second)
{
	for (const std::string_view secret : {first, second})
	{
		if (secret.empty())
			continue;
		for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
			text.replace(at, secret.size(), "***");
	}
	return text;
}
