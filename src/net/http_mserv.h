// The master server's HTTP requests and the readers of its answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// One server of the master server's list: address, port and the rest of its
// line, each cut to its width and terminated.
struct msg_server_t
{
	uint8_t valid; // 0 ends the list
	char ip[16];
	char port[8];
	char name[32];
};
// The list holds at most this many servers, and one entry more ends it.
inline constexpr std::size_t MS_MAXSERVERS = 126;

// The values a request reads from the settings, copied on the main thread so
// that worker threads never read a setting the console may change meanwhile.
struct hms_params_t
{
	std::string token;    // "masterserver_token", sent escaped; empty for none
	long timeout = 5;     // "masterserver_timeout", seconds
	bool debug = false;   // "masterserver_debug": the protocol's lines go to the log
	std::string contact;  // "server_contact"
	std::string title;    // "servername"
	int32_t port = 0;     // the game port
	std::string bindaddr; // "-bindaddr", or empty
};

// Replaces the API's base address (trailing slashes removed); any thread.
void HMS_set_api(const char *address);
// A copy of the API's base address.
std::string HMS_api();
// The parameters the next requests use (main thread).
void HMS_set_params(const hms_params_t &params);
// Forgets the listing's token and the base address (the engine's reset).
void HMS_reset();

// Lists this server; the answer's first line becomes the listing's token.
bool HMS_register();
// Sends the server's title for the listing.
bool HMS_update();
// Takes the listing off the list and forgets its token.
bool HMS_unlist();
// Prints the master server's plain list to the console.
void HMS_list_servers();
// Fills list (MS_MAXSERVERS + 1 entries) while current(query) holds; the list, or null on failure.
msg_server_t *HMS_fetch_servers(msg_server_t *list, int32_t query, bool (*current)(int32_t query));
// 1 with another version's text copied into buffer, -1 for this version, 0 on failure.
int HMS_compare_mod_version(char *buffer, std::size_t size);
// The rules text, up to its first empty line, into buffer.
bool HMS_fetch_rules(char *buffer, std::size_t size);

// Readers of the answers, for the requests above, the tests and the fuzzers.
// The servers of a list body into list (capacity entries and one more for the
// end); stops when keep_going(context) is false. The count filled.
std::size_t HMS_ParseServerList(std::string_view body, msg_server_t *list, std::size_t capacity,
	bool (*keep_going)(void *context) = nullptr, void *context = nullptr);
// A version answer "NUMBER TEXT": 1 with TEXT copied (cut) for another number, -1 for this version, 0 malformed.
int HMS_ParseVersion(std::string_view body, char *buffer, std::size_t size);
// The rules: the body up to its first empty line, keeping the line break before it; false without one.
bool HMS_ParseRules(std::string_view body, char *buffer, std::size_t size);
// The listing token: the body's first line; false when it is empty or longer than a token may be.
bool HMS_ParseToken(std::string_view body, std::string &token);
// text with every occurrence of each non-empty secret replaced by "***".
std::string HMS_MaskSecrets(std::string text, std::string_view first, std::string_view second);

// The version of this game's listing on the master server.
inline constexpr int32_t MS_LISTING_VERSION = 4;
