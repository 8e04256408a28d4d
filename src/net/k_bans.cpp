// The host's ban list and its file.
#include "net/k_bans.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <strings.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "console/command.h"
#include "console/console.h"
#include "core/m_savefile.h"
#include "game/d_main.h"
#include "game/k_profiles.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "sdl/i_system.h"

namespace
{
int64_t WallClock()
{
	return static_cast<int64_t>(std::time(nullptr));
}
} // namespace

int64_t (*banclock)() = WallClock;
mysockaddr_t (*bannodeaddress)(int32_t node) = SOCK_DirectNodeToAddr;

namespace
{
using json = nlohmann::json;
using bankey_t = std::array<uint8_t, 32>;

struct bankeyhash_t
{
	std::size_t operator()(const bankey_t &key) const
	{
		uint64_t h;
		std::memcpy(&h, key.data(), sizeof h); // keys are random bytes: their first eight spread well
		return static_cast<std::size_t>(h);
	}
};

// What a lookup needs of a ban, beside the list so that a scan reads nothing else.
struct banstate_t
{
	// Copied from the record when Append runs. The lookups read this copy and not the record, so a
	// change to a record's expiry must reach here as well.
	int64_t expires;
	uint32_t index; // into bans
	// Set by MarkDeleted. The record's own flag is read by the listing and the save, this one by
	// the lookups, so both must be set when a ban is removed.
	bool deleted;
};
// An IPv4 ban ready to compare under its mask.
struct ip4entry_t
{
	uint32_t address; // host order
	uint32_t bits;    // the mask's leading bits
};
struct ip6entry_t
{
	// No mask is kept, as an IPv6 ban is compared over all 16 bytes.
	std::array<uint8_t, 16> address;
};
// A key's bans: the first in the map's node, later ones chained through keychain.
struct keyslot_t
{
	banstate_t state;
	uint32_t next; // into keychain, or NOSLOT
};
// The end of a key's chain. Zero would not do, as it is the first position in keychain.
constexpr uint32_t NOSLOT = UINT32_MAX;

// Records are appended and flagged but not erased one by one: the indexes hold positions in this
// vector, and an erase would shift those behind it.
std::vector<banrecord_t> bans;
// The IPv4 and IPv6 bans, each family in list order, with their states at the same positions.
std::vector<ip4entry_t> ip4bans;
std::vector<banstate_t> ip4states;
std::vector<ip6entry_t> ip6bans;
std::vector<banstate_t> ip6states;
std::unordered_map<bankey_t, keyslot_t, bankeyhash_t> keyindex;
// Links are positions and not pointers, because the vector moves its slots when it grows.
std::vector<keyslot_t> keychain;
// The file was looked at; it was read (or found missing), so the list may replace it.
bool banfiletried = false;
bool bansloaded = false;

constexpr uint8_t zerokey[32] = {};

std::string BanFilePath()
{
	return std::string(yrvohome) + "/" + BANFILE;
}

// A ban still holds in the very second it expires: with expires 1000 it is active at 1000 and over
// at 1001.
bool Active(int64_t expires, bool deleted, int64_t now)
{
	return !deleted && (expires == 0 || expires >= now);
}

// The same, reading the clock only for a ban that expires (most never do).
bool ActiveNow(const banstate_t &state)
{
	return !state.deleted && (state.expires == 0 || state.expires >= banclock());
}

uint32_t MaskBits(uint8_t mask)
{
	// Mask 24 gives ~0u << 8, or 0xFFFFFF00. The range test keeps 0 away from the shift, since
	// shifting a 32-bit value by 32 is undefined; 0 and everything from 32 up compare the whole
	// address.
	return mask >= 1 && mask <= 31 ? ~0u << (32 - mask) : ~0u;
}

void CopyText(char *out, std::size_t room, const char *text)
{
	// Cuts the text to room - 1 characters and always ends it with a zero byte; a null text
	// becomes an empty one.
	std::snprintf(out, room, "%s", text ? text : "");
}

// The record appended to the list and the lookups' indexes.
void Append(banrecord_t record)
{
	// The index is the place the record will take, so it must be read before the push_back at the
	// end. The same state goes into the address index and the key index.
	const banstate_t state{record.expires, static_cast<uint32_t>(bans.size()), false};
	if (record.address.any.sa_family == AF_INET)
	{
		ip4bans.push_back({ntohl(record.address.ip4.sin_addr.s_addr), MaskBits(record.subnet_mask)});
		ip4states.push_back(state);
	}
	else if (record.address.any.sa_family == AF_INET6)
	{
		ip6entry_t entry;
		std::memcpy(entry.address.data(), &record.address.ip6.sin6_addr, entry.address.size());
		ip6bans.push_back(entry);
		ip6states.push_back(state);
	}
	// A record whose key equals zerokey gets no key entry and can be found by address alone. One
	// with neither a key nor a numeric address stays in the list but in no index.
	if (std::memcmp(record.public_key, zerokey, sizeof zerokey) != 0)
	{
		bankey_t key;
		std::memcpy(key.data(), record.public_key, key.size());
		// With the key already present, try_emplace leaves the old slot in place. The earliest ban
		// thus stays at the head of the chain, and later ones are hung on its end in list order.
		const auto [it, added] = keyindex.try_emplace(key, keyslot_t{state, NOSLOT});
		if (!added)
		{
			uint32_t *link = &it->second.next;
			while (*link != NOSLOT)
				link = &keychain[*link].next;
			*link = static_cast<uint32_t>(keychain.size());
			// The link was written before this push_back on purpose: link may point into keychain,
			// and growing the vector would leave it dangling.
			keychain.push_back({state, NOSLOT});
		}
	}
	bans.push_back(std::move(record));
}

// The ban's entries in the indexes marked deleted.
void MarkDeleted(uint32_t index)
{
	// States are flagged and not erased, so that ip4bans and ip6bans keep matching their state
	// vectors position by position. The search is linear over both families, which costs something
	// per removed ban but nothing per lookup.
	for (auto *states : {&ip4states, &ip6states})
		for (banstate_t &state : *states)
			if (state.index == index)
				state.deleted = true;
	bankey_t key;
	std::memcpy(key.data(), bans[index].public_key, key.size());
	const auto it = keyindex.find(key);
	if (it == keyindex.end())
		return;
	// The chain is walked to its end, because the ban to delete may sit behind others on the same
	// key.
	for (keyslot_t *slot = &it->second; slot; slot = slot->next == NOSLOT ? nullptr : &keychain[slot->next])
		if (slot->state.index == index)
			slot->state.deleted = true;
}

banrecord_t MakeRecord(uint8_t subnet_mask, const uint8_t *key, int64_t expires, const char *username,
	const char *reason, const mysockaddr_t &address)
{
	// Value-initialised, so that both flags start false and the texts zeroed.
	banrecord_t record{};
	std::memcpy(record.public_key, key ? key : zerokey, sizeof record.public_key);
	record.address = address;
	if (record.address.any.sa_family == AF_INET)
		record.address.ip4.sin_port = 0;
	else if (record.address.any.sa_family == AF_INET6)
		record.address.ip6.sin6_port = 0;
	record.subnet_mask = subnet_mask;
	record.expires = expires;
	// The limit of 64 leaves 63 characters and the ending zero, one less than the field could
	// take.
	CopyText(record.username, 64, username ? username : "[Direct IP ban]");
	CopyText(record.reason, sizeof record.reason, reason && reason[0] ? reason : "N/A");
	record.hash = SV_BanKeyHash(record.public_key);
	return record;
}

// A host name as the file may give one: labels of letters, digits and hyphens, dot-separated.
bool LooksLikeHostName(const std::string &text)
{
	if (text.empty() || text.size() > 253 || text.front() == '.' || text.front() == '-')
		return false;
	bool letter = false;
	for (char c : text)
	{
		if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.')
			return false;
		letter = letter || std::isalpha(static_cast<unsigned char>(c));
	}
	return letter && text.find("..") == std::string::npos;
}

// The address text of a record as the file and the list show it.
std::string AddressText(const banrecord_t &ban)
{
	if (!ban.hostname.empty())
		return ban.hostname;
	// A ban by key alone gives an empty text, which ReadBan takes back as no address.
	if (ban.address.any.sa_family != AF_INET && ban.address.any.sa_family != AF_INET6)
		return "";
	// The result is copied out of SOCK_AddrToStr's static buffer, which a later call may
	// overwrite. The record's port is 0, so no ":port" is added and the saved text parses again as
	// a plain address.
	return SOCK_AddrToStr(&ban.address);
}

// A failure of the file's contents: fatal with the file's name, or, when not fatal, told and false.
struct banfileerror_t
{
	std::string text;
};

[[noreturn]] void Refuse(const std::string &text)
{
	throw banfileerror_t{text};
}

int64_t NumberOf(const json &value, const char *key)
{
	// Booleans count as numbers here: true is 1 and false is 0.
	if (value.is_boolean())
		return value.get<bool>() ? 1 : 0;
	if (value.is_number_integer())
		return value.get<int64_t>();
	if (value.is_number_float())
	{
		const double d = value.get<double>();
		// Out of range or not a number: the nearest end, not undefined behaviour.
		if (!(d == d))
			return 0;
		return d >= 9.2e18 ? INT64_MAX : d <= -9.2e18 ? INT64_MIN : static_cast<int64_t>(d);
	}
	Refuse(std::string("[json.exception.type_error.302] type must be number, but is ") + value.type_name() +
		" (key \"" + key + "\")");
}

const std::string &StringOf(const json &value, const char *key)
{
	if (!value.is_string())
		Refuse(std::string("[json.exception.type_error.302] type must be string, but is ") + value.type_name() +
			" (key \"" + key + "\")");
	// A reference into the parsed document, not a copy: it is valid only while that document lives
	// and is unchanged.
	return value.get_ref<const std::string &>();
}

const json &Member(const json &object, const char *key)
{
	const auto it = object.find(key);
	if (it == object.end())
		Refuse(std::string("[json.exception.out_of_range.403] key '") + key + "' not found");
	return *it;
}

// One ban object of the file as a record.
banrecord_t ReadBan(const json &ban)
{
	if (!ban.is_object())
		Refuse(std::string("[json.exception.type_error.305] ban is ") + ban.type_name() + ", not an object");
	const std::string &key = StringOf(Member(ban, "public_key"), "public_key");
	const std::string &address = StringOf(Member(ban, "ip_address"), "ip_address");
	const int64_t expires = NumberOf(Member(ban, "expires"), "expires");
	// Only the low byte is kept, so 280 becomes 24, and -1 becomes 255, which compares the whole
	// address.
	const uint8_t mask = static_cast<uint8_t>(NumberOf(Member(ban, "subnet_mask"), "subnet_mask") & 0xFF);
	const std::string &username = StringOf(Member(ban, "username"), "username");
	const std::string &reason = StringOf(Member(ban, "reason"), "reason");
	uint8_t keybytes[32];
	// A JSON string may hold a zero byte, where c_str() would end early and let a valid beginning
	// pass for the whole key. The memchr test refuses such a key first.
	if (std::memchr(key.data(), 0, key.size()) || !FromPrettyQVID(keybytes, key.c_str()))
		Refuse("public_key has invalid format");
	mysockaddr_t parsed{};
	std::string hostname;
	if (!address.empty() && !SV_ParseBanAddress(address.c_str(), parsed))
	{
		if (!LooksLikeHostName(address))
			Refuse(address + ": IP address is invalid");
		// parsed keeps family 0 for a host name, so Append makes no address entry for it. The name
		// is kept only to be written back on the next save.
		hostname = address;
	}
	banrecord_t record = MakeRecord(mask, keybytes, expires, username.c_str(), reason.c_str(), parsed);
	record.hostname = hostname;
	return record;
}

// Reads the file: true when it was read or is missing; false (told) when the list must not replace it.
bool ReadBanFile()
{
	const std::string path = BanFilePath();
	std::ifstream in(path, std::ios::binary);
	if (!in)
		return true;
	std::stringstream text;
	text << in.rdbuf();
	json document;
	try
	{
		document = json::parse(text.str());
	}
	catch (const json::exception &e)
	{
		const bool dotted = yrvohome[0] == '.';
		I_Error("%s\nNot a valid ban file.\nDelete %s (maybe in %s) and try again.", e.what(), BANFILE,
			dotted ? "the Quelvarine folder" : yrvohome);
	}
	// Bans are collected here and appended only after the whole file was accepted, so a bad entry
	// halfway leaves the list and its indexes untouched.
	std::vector<banrecord_t> read;
	try
	{
		if (!document.is_object())
		{
			CONS_Alert(ALERT_WARNING, "%s is not a ban list; its contents are kept and new bans are not saved\n",
				BANFILE);
			return false;
		}
		const auto version = document.find("version");
		// A file without a version counts as version 1, the one SV_SaveBans writes.
		const int64_t number = version == document.end() ? 1 : NumberOf(*version, "version");
		if (number != 1)
		{
			CONS_Alert(ALERT_WARNING,
				"%s is of version %lld; its bans are not read, and new bans are not saved over it\n", BANFILE,
				static_cast<long long>(number));
			return false;
		}
		const json &list = Member(document, "bans");
		if (!list.is_array())
		{
			CONS_Alert(ALERT_WARNING, "%s holds no list of bans; new bans are not saved over it\n", BANFILE);
			return false;
		}
		for (const json &ban : list)
			read.push_back(ReadBan(ban));
	}
	catch (const banfileerror_t &e)
	{
		I_Error("%s: %s", BANFILE, e.text.c_str());
	}
	catch (const json::exception &e)
	{
		I_Error("%s: %s", BANFILE, e.what());
	}
	for (banrecord_t &record : read)
	{
		if (!record.hostname.empty())
			CONS_Alert(ALERT_WARNING,
				"%s: the ban on %s (%s) names a host, not an address: it is kept, and matches "
				"no one\n",
				BANFILE, record.hostname.c_str(), record.username);
		Append(std::move(record));
	}
	return true;
}

json BanObject(const banrecord_t &ban)
{
	// ReadBan demands all six of these members, and a missing one makes the file fatal at the next
	// load, so writer and reader must change together. The hash is left out because MakeRecord
	// computes it again from the key.
	json object = json::object();
	object["public_key"] = GetPrettyQVID(ban.public_key, false);
	object["ip_address"] = AddressText(ban);
	object["subnet_mask"] = ban.subnet_mask;
	object["expires"] = ban.expires;
	object["username"] = ban.username;
	object["reason"] = ban.reason;
	return object;
}

// The record's line of "listbans" and "unban".
std::string ListLine(const banrecord_t &ban, int64_t now)
{
	std::string line = AddressText(ban);
	// Masks 0 and 32 both mean the whole address, so neither is shown; 24 is shown as "/24".
	if (ban.subnet_mask != 0 && ban.subnet_mask != 32)
		line += "/" + std::to_string(ban.subnet_mask);
	line += std::string(" - ") + ban.username + " [" + GetPrettyQVID(ban.public_key, true) + "] - " + ban.reason;
	// Uses the same boundary as Active: a ban expiring exactly now is not yet EXPIRED. The
	// remaining time is rounded down to whole minutes, so 90 seconds show as "1m".
	if (ban.expires && ban.expires < now)
		line += " - EXPIRED";
	else if (ban.expires)
		line += " - expires " + std::to_string((ban.expires - now) / 60) + "m";
	return line;
}

bool Contains(const std::string &haystack, const std::string &needle)
{
	return strcasestr(haystack.c_str(), needle.c_str()) != nullptr;
}

bool HostCheck()
{
	// Outside a netgame anyone may use the commands; in one, only the player who is the server.
	if (netgame && consoleplayer != serverplayer)
	{
		CONS_Printf("You must be the netgame host to do this.\n");
		return false;
	}
	return true;
}

void Command_Listbans()
{
	if (HostCheck())
		SV_BanSearch(false);
}

void Command_Unban()
{
	if (HostCheck())
		SV_BanSearch(true);
}

void Command_BanIP()
{
	if (COM_Argc() < 2)
	{
		CONS_Printf("banip <target> [reason]: bans the specified IP from netgames you host\n");
		return;
	}
	const std::string target = COM_Argv(1);
	const std::size_t slash = target.find('/');
	const std::string address = target.substr(0, slash);
	const uint8_t mask = slash == std::string::npos
		? 0
		: static_cast<uint8_t>(std::atoi(target.c_str() + slash + 1) & 0xFF);
	char reason[257];
	CopyText(reason, sizeof reason, COM_Argc() > 2 ? COM_Argv(2) : "");
	// Expiry 0 makes the ban permanent, and the null name is stored as "[Direct IP ban]".
	if (!SV_BanIP(address.c_str(), mask, nullptr, 0, nullptr, reason))
	{
		CONS_Printf("Not a valid IP address.\n");
		return;
	}
	CONS_Printf("Banned address %s.\n", address.c_str());
}
} // namespace

const std::vector<banrecord_t> &SV_Bans()
{
	return bans;
}

void SV_ResetBans()
{
	// The list and its indexes must be emptied together, as an index left behind would point at
	// records that are gone. Clearing both flags lets the next load or ban read the file afresh.
	bans.clear();
	ip4bans.clear();
	ip4states.clear();
	ip6bans.clear();
	ip6states.clear();
	keyindex.clear();
	keychain.clear();
	banfiletried = bansloaded = false;
}

void SV_ResetBanSources()
{
	banclock = WallClock;
	bannodeaddress = SOCK_DirectNodeToAddr;
}

bool SV_BanActive(const banrecord_t &ban)
{
	return Active(ban.expires, ban.deleted, banclock());
}

int64_t SV_BanSecondsLeft(const banrecord_t &ban)
{
	return ban.expires - banclock();
}

uint32_t SV_BanKeyHash(const uint8_t *key)
{
	uint32_t h = 5381;
	for (std::size_t i = 0; i < 32; i++)
	{
		// The signed cast matters for bytes of 0x80 and up: 0xFF becomes -1, whose XOR flips all
		// 32 bits and not just the low eight.
		const int32_t c = static_cast<int8_t>(key[i]);
		if (c == 0)
			break;
		const int32_t lowered = c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
		// For a first byte 'A', lowered to 97, 5381 * 33 is 177573, and XOR 97 gives 177604. The
		// product wraps modulo 2^32, which is well defined for unsigned values.
		h = (h * 33) ^ static_cast<uint32_t>(lowered);
	}
	return h;
}

bool SV_ParseBanAddress(const char *text, mysockaddr_t &out)
{
	if (!text || !text[0])
		return false;
	addrinfo hints{};
	hints.ai_family = AF_UNSPEC;
	hints.ai_socktype = SOCK_DGRAM;
	hints.ai_flags = AI_NUMERICHOST; // a host name is never looked up
	addrinfo *results = nullptr;
	if (getaddrinfo(text, nullptr, &hints, &results) != 0 || !results)
		return false;
	out = mysockaddr_t{};
	// The length differs by family, so the copy is limited to the smaller of the result and the
	// union. It must come before freeaddrinfo, which releases the memory ai_addr points into.
	std::memcpy(&out, results->ai_addr, std::min<std::size_t>(results->ai_addrlen, sizeof out));
	freeaddrinfo(results);
	if (out.any.sa_family == AF_INET)
		out.ip4.sin_port = 0;
	else if (out.any.sa_family == AF_INET6)
		out.ip6.sin6_port = 0;
	else
		return false;
	return true;
}

void SV_LoadBans()
{
	// When this machine is not the server, banfiletried stays false, so that SV_Ban can still read
	// the file later.
	if (!server || banfiletried)
		return;
	// Set whatever the outcome, so the file is read once: a second read would append all its bans
	// again.
	banfiletried = true;
	bansloaded = ReadBanFile();
}

void SV_SaveBans()
{
	if (!bansloaded)
		return;
	json list = json::array();
	for (const banrecord_t &ban : bans)
		if (!ban.deleted)
			list.push_back(BanObject(ban));
	json document = json::object();
	document["version"] = 1;
	document["bans"] = std::move(list);
	const std::string text = document.dump();
	const savefile_result_t result = FIL_SaveReplacing(BanFilePath(), text.data(), text.size(), 0644);
	if (result.status != savefile_status_t::ok)
		I_Error("%s\nCouldn't save bans. Are you out of disk space / playing in a protected folder?",
			result.error.c_str());
}

const banrecord_t *SV_GetBanByAddr(const mysockaddr_t &address)
{
	if (address.any.sa_family == AF_INET)
	{
		const uint32_t ip4 = ntohl(address.ip4.sin_addr.s_addr);
		const ip4entry_t *entries = ip4bans.data();
		for (std::size_t i = 0, count = ip4bans.size(); i < count; i++)
			if (!((entries[i].address ^ ip4) & entries[i].bits) && ActiveNow(ip4states[i]))
				return &bans[ip4states[i].index];
	}
	else if (address.any.sa_family == AF_INET6)
	{
		const uint8_t *ip6 = reinterpret_cast<const uint8_t *>(&address.ip6.sin6_addr);
		for (std::size_t i = 0, count = ip6bans.size(); i < count; i++)
			if (std::memcmp(ip6bans[i].address.data(), ip6, 16) == 0 && ActiveNow(ip6states[i]))
				return &bans[ip6states[i].index];
	}
	// The pointers returned above lead into bans, so they hold only until the next ban is added or
	// the list is reset.
	return nullptr;
}

const banrecord_t *SV_GetBanByAddress(int32_t node)
{
	return SV_GetBanByAddr(bannodeaddress(node));
}

const banrecord_t *SV_GetBanByKey(const uint8_t *key)
{
	// Players without a key must not match one another, so zerokey is turned away before the
	// lookup.
	if (!key || std::memcmp(key, zerokey, sizeof zerokey) == 0)
		return nullptr;
	bankey_t wanted;
	std::memcpy(wanted.data(), key, wanted.size());
	const auto it = keyindex.find(wanted);
	if (it == keyindex.end())
		return nullptr;
	// An expired or deleted ban does not end the search: if the first ban on a key has run out and
	// a later one is permanent, the later one is returned.
	for (const keyslot_t *slot = &it->second; slot; slot = slot->next == NOSLOT ? nullptr : &keychain[slot->next])
		if (ActiveNow(slot->state))
			return &bans[slot->state.index];
	return nullptr;
}

void SV_Ban(uint8_t subnet_mask, const uint8_t *key, int64_t expires, const char *username, const char *reason,
	const mysockaddr_t &address)
{
	// A machine that did not start as the host reads the file before its first ban, so as not to replace it.
	if (!banfiletried)
	{
		banfiletried = true;
		// Reading before the Append puts the file's bans first and includes them in the save
		// below. If the file was refused, bansloaded stays false: the new ban works until the
		// program ends, but is not written.
		bansloaded = ReadBanFile();
	}
	Append(MakeRecord(subnet_mask, key, expires, username, reason, address));
	SV_SaveBans();
}

bool SV_BanIP(const char *address, uint8_t subnet_mask, const uint8_t *key, int64_t expires, const char *username,
	const char *reason)
{
	mysockaddr_t parsed{};
	if (!SV_ParseBanAddress(address, parsed))
		return false;
	SV_Ban(subnet_mask, key, expires, username, reason, parsed);
	return true;
}

void SV_BanPlayer(int32_t player, uint32_t minutes, const char *reason)
{
	if (player < 0 || player >= MAXPLAYERS)
		return;
	// A player without a valid node gets an all-zero address of family 0, which makes the ban one
	// by key only.
	const mysockaddr_t address = playernode[player] < MAXNETNODES ? bannodeaddress(playernode[player]) : mysockaddr_t{};
	const bool haskey = std::memcmp(players[player].public_key, zerokey, sizeof zerokey) != 0;
	const int family = address.any.sa_family;
	if (!haskey && family != AF_INET && family != AF_INET6)
		return; // nothing to know the player by again (a bot, or a guest without an address)
	// Widened before the multiplication, because large minute counts times 60 would overflow 32
	// bits. At clock 1000, a ban of 30 minutes expires at 2800.
	const int64_t expires = minutes ? banclock() + static_cast<int64_t>(minutes) * 60 : 0;
	SV_Ban(0, players[player].public_key, expires, player_names[player], reason, address);
}

void SV_BanSearch(bool remove)
{
	const char *target = COM_Argc() > 1 ? COM_Argv(1) : nullptr;
	if (remove && !target)
	{
		CONS_Printf("unban <target>: removes all bans matching target username, key, or address\n");
		return;
	}
	// Read once, so that all the lines of one listing are measured against the same moment.
	const int64_t now = banclock();
	bool force = false;
	for (std::size_t i = 1; i < COM_Argc(); i++)
		force = force || !std::strncmp(COM_Argv(i), "-f", 2);
	int32_t total = 0, matches = 0;
	const std::string wanted = target ? target : "";
	for (banrecord_t &ban : bans)
	{
		// Cleared before the deleted test, or a ban removed by an earlier search would keep its
		// flag and be printed again by the second pass.
		ban.matchsearch = false;
		if (ban.deleted)
			continue;
		total++;
		const bool match = !target || Contains(wanted, ban.username) ||
			Contains(wanted, GetPrettyQVID(ban.public_key, true)) || Contains(wanted, AddressText(ban));
		if (match)
		{
			matches++;
			ban.matchsearch = true;
		}
	}
	// The decision needs the full count, hence two passes. A single match is removed at once; two
	// or more are only listed unless an argument begins with "-f".
	const bool removing = remove && (force || matches < 2);
	for (std::size_t i = 0; i < bans.size(); i++)
	{
		banrecord_t &ban = bans[i];
		if (!ban.matchsearch)
			continue;
		CONS_Printf("%s\n", ListLine(ban, now).c_str());
		if (removing)
		{
			ban.deleted = true;
			// The record's flag keeps the ban out of saves and listings, and this call makes the
			// lookups skip it. The record itself stays, so the position i remains right for those
			// after it.
			MarkDeleted(static_cast<uint32_t>(i));
		}
	}
	if (total == 0)
		CONS_Printf("You haven't banned anyone yet.\n");
	else if (matches == 0)
		CONS_Printf("\x82No matches in %d bans.\n", total);
	else if (remove && !removing)
		CONS_Printf("\x82"
					"Didn't unban, would remove %d bans.\x80 Refine search or use 'unban <search> -f'.\n",
			matches);
	else if (removing)
		CONS_Printf("\x83Removed %d/%d bans.\n", matches, total);
	else if (target)
		CONS_Printf("Matched %d/%d bans.\n", matches, total);
	else
		CONS_Printf("Showing %d bans. Try 'listbans [search]' to refine results.\n", matches);
	// One save after all the flags are set, not one per removed ban.
	if (removing)
		SV_SaveBans();
}

void D_RegisterBanCommands()
{
	COM_AddCommand("listbans", Command_Listbans);
	COM_AddCommand("unban", Command_Unban);
	COM_AddCommand("banip", Command_BanIP);
}
