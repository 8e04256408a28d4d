// The answers a running server gives to an information request: the server
// information with its needed-file list, then the player information. Answers
// are limited per source address so that small requests cannot turn the
// server into a traffic amplifier.
#pragma once

#include <cstddef>
#include <cstdint>

// The server information's fixed part, and its largest size with the files.
constexpr std::size_t SERVERINFO_FIXEDLENGTH = 404;
constexpr std::size_t SERVERINFO_MAXLENGTH = 1319;
// 32 entries of 36 bytes: slots 0-15, then 16 empty entries.
constexpr std::size_t PLAYERINFO_ENTRIES = 32;
constexpr std::size_t PLAYERINFO_ENTRYLENGTH = 36;
constexpr std::size_t PLAYERINFO_LENGTH = PLAYERINFO_ENTRIES * PLAYERINFO_ENTRYLENGTH;
// Answers one source address gets within a second; the rest are dropped.
constexpr uint32_t INFOANSWERS_PER_SECOND = 4;
// The server-information flags byte.
constexpr uint8_t SV_SPEEDMASK = 0x03, SV_LOTSOFADDONS = 0x20, SV_DEDICATED = 0x40;

// Writes the server information for an asker on node (its refusal reason)
// whose request carried askertime; the length written.
std::size_t SV_WriteServerInfo(uint8_t *payload, std::size_t room, int32_t node, uint32_t askertime);
// Writes the player information (PLAYERINFO_LENGTH bytes); the length written.
std::size_t SV_WritePlayerInfo(uint8_t *payload, std::size_t room);
// The answer to a request from node (PT_ASKINFO payload): both packets when
// the sender's address still has answers left this second. The caller closes
// the node. False when the answer was dropped.
bool SV_AnswerInfoRequest(int32_t node, const uint8_t *request, std::size_t length);
// What a joining client takes from a server's information: whether it turns
// newcomers away, its flags, its web mirror and its needed-file list (the
// entries, within the payload).
struct serverinfo_t
{
	uint8_t refusal = 0;
	uint8_t flags = 0;
	uint8_t filecount = 0;
	char httpsource[256] = {}; // empty when the field is not a terminated text
	const uint8_t *files = nullptr;
	std::size_t fileslength = 0;
};
// False for a payload shorter than the fixed part or not this game's.
bool CL_ReadServerInfo(const uint8_t *payload, std::size_t length, serverinfo_t &out);
// Forgets every address's answers.
void SV_ResetInfoLimiter();
