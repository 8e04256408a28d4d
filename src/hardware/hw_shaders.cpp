/*
 * Feeds the driver shader sources found in archives. For an archive, the first list lump is
 * located, read whole and split into tokens; a GLSL line sets the shader type for the lines after
 * it, and each name and target pair becomes a lump lookup whose text goes to the driver. The
 * parser reaches archives and driver only through the two callbacks of ShaderListIO. A missing or
 * oversized source is reported and skipped, while a pair that comes before any type has been set
 * ends the whole list.
 */
#include "hardware/hw_shaders.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "console/console.h"
#include "core/m_misc.h"
#include "hardware/hw_drv.h"
#include "resources/w_wad.h"

// Names are matched without regard to case. Number 4 has no row, so a list cannot replace it; a
// name with no row is ignored without a message.
const shaderxlat_t shaderxlat[8] = {{"Flat", 1}, {"WallTexture", 2}, {"Sprite", 3}, {"Model", 5}, {"ModelLighting", 6},
	{"WaterRipple", 7}, {"Fog", 8}, {"Sky", 9}};

namespace
{
constexpr const char *kLine = "\r\n";
constexpr const char *kWords = "\r\n ";
constexpr const char *kAssignment = "\r\n= ";

// Splits a text into tokens with delimiters chosen per call, as the C
// tokenizer does; it also knows whether the last token ended its line.
class Tokens
{
public:
	Tokens(const char *text, std::size_t length) : text_(text, strnlen(text, length)) {}

	// The returned pointer refers to token_, which the next successful call overwrites. Null means
	// that the text is used up.
	const char *Next(const char *delimiters)
	{
		at_ = text_.find_first_not_of(delimiters, at_);
		if (at_ == std::string::npos)
		{
			ended_line_ = true;
			return nullptr;
		}
		std::size_t end = text_.find_first_of(delimiters, at_);
		if (end == std::string::npos)
			end = text_.size();
		token_.assign(text_, at_, end - at_);
		// The delimiter after the token is consumed, so its kind is remembered: after "GLSL
		// VERTEX" and a line break, SkipLine must not read on, or it would swallow the next line.
		ended_line_ = end >= text_.size() || text_[end] == '\r' || text_[end] == '\n';
		at_ = end < text_.size() ? end + 1 : end;
		return token_.c_str();
	}
	// Skips what is left of the current line.
	void SkipLine()
	{
		if (!ended_line_)
			Next(kLine);
		ended_line_ = true;
	}

private:
	std::string text_;
	std::string token_;
	std::size_t at_ = 0;
	bool ended_line_ = true;
};

bool IsComment(const char *token)
{
	return token[0] == '#' || (token[0] == '/' && token[1] == '/');
}

void MissingSource(const std::string &lumpname, const char *filename, int line)
{
	CONS_Alert(ALERT_ERROR, "HWR_LoadCustomShadersFromFile: Missing shader source %s (file %s, line %d)\n",
		lumpname.c_str(), filename, line);
}

// Hands the source of every program the name stands for to the driver.
void LoadNamedShader(const char *name, const char *target, int type, const char *filename, bool pk3, int line,
	const ShaderListIO &io)
{
	for (const shaderxlat_t &row : shaderxlat)
	{
		if (strcasecmp(row.name, name))
			continue;
		const std::string lumpname = std::string(pk3 ? "Shaders/sh_" : "SH_") + target;
		// The target names a lump: no folder part, nothing unusual.
		std::optional<std::string> source;
		// A refused target leaves source empty and is reported just like a missing lump.
		if (M_IsPlainFileName(target))
			source = io.read_source(lumpname);
		if (!source)
		{
			MissingSource(lumpname, filename, line);
			continue;
		}
		if (source->size() > kMaxShaderLumpSize)
		{
			CONS_Alert(ALERT_ERROR,
				"HWR_LoadCustomShadersFromFile: Shader source %s is too large, over %zu bytes (file %s, line %d)\n",
				lumpname.c_str(), kMaxShaderLumpSize, filename, line);
			continue;
		}
		io.load(row.number, *source, type == 2);
	}
}
} // namespace

void HWR_ParseShaderList(const char *text, std::size_t length, const char *filename, bool pk3, const ShaderListIO &io)
{
	if (!text)
		return;
	Tokens tokens(text, length);
	// 0 is no type yet, 1 vertex, 2 fragment. The type holds until another GLSL line changes it;
	// an unknown type word leaves it as it was. "GLSL FRAGMENT" followed by "Fog=MIST" loads
	// SH_MIST, or Shaders/sh_MIST in a PK3, as program 8 with fragment set.
	int type = 0;
	int line = 1;
	const char *token = tokens.Next(kWords);
	while (token)
	{
		if (IsComment(token))
		{
			tokens.SkipLine();
			token = tokens.Next(kAssignment);
		}
		else if (!strcasecmp(token, "GLSL"))
		{
			const char *value = tokens.Next(kWords);
			if (!value)
				CONS_Alert(ALERT_WARNING, "HWR_LoadCustomShadersFromFile: Missing shader type (file %s, line %d)\n",
					filename, line);
			else if (!strcasecmp(value, "VERTEX"))
				type = 1;
			else if (!strcasecmp(value, "FRAGMENT"))
				type = 2;
			tokens.SkipLine();
			// The line after a type line splits at "=" as every other shader line does.
			token = tokens.Next(kAssignment);
		}
		else
		{
			// Copied, because reading the value overwrites the token.
			const std::string name = token;
			const char *value = tokens.Next(kAssignment);
			if (!value)
			{
				CONS_Alert(ALERT_WARNING, "HWR_LoadCustomShadersFromFile: Missing shader target (file %s, line %d)\n",
					filename, line);
				tokens.SkipLine();
			}
			else if (type == 0)
			{
				CONS_Alert(ALERT_ERROR, "HWR_LoadCustomShadersFromFile: Missing shader type (file %s, line %d)\n",
					filename, line);
				return;
			}
			else
				LoadNamedShader(name.c_str(), std::string(value).c_str(), type, filename, pk3, line, io);
			token = tokens.Next(kAssignment);
		}
		line++;
	}
}

namespace
{
uint16_t FindShaderList(uint16_t wadnum)
{
	const resourcefile_t &file = *wadfiles[wadnum];
	// Only seven characters are compared, so "SHADERS1" matches as well; the first match wins.
	// INT16_MAX stands for no list.
	for (uint16_t lump = 0; lump < file.numlumps && lump < file.lumps.size(); lump++)
		if (!strncmp(file.lumps[lump].name, "SHADERS", 7))
			return lump;
	return INT16_MAX;
}

std::optional<std::string> ReadLump(uint16_t wadnum, uint16_t lump)
{
	const std::size_t size = W_LumpLengthPwad(wadnum, lump);
	if (size > kMaxShaderLumpSize)
		return std::nullopt;
	std::string text(size, '\0');
	W_ReadLumpPwad(wadnum, lump, text.data());
	return text;
}

// A shader source, or, when it is over the limit, its first bytes past the limit (so that it is told as too large
// without reading it all).
std::string ReadSource(uint16_t wadnum, uint16_t lump)
{
	const std::size_t size = std::min(W_LumpLengthPwad(wadnum, lump), kMaxShaderLumpSize + 1);
	std::string text(size, '\0');
	// Cuts the text to the count the read returned, so that a short read leaves no zero bytes at
	// the end.
	text.resize(W_ReadLumpHeaderPwad(wadnum, lump, text.data(), size, 0));
	return text;
}
} // namespace

void HWR_LoadCustomShadersFromFile(uint16_t wadnum, bool pk3)
{
	if (wadnum >= numwadfiles || !wadfiles[wadnum])
		return;
	const uint16_t lump = FindShaderList(wadnum);
	if (lump == INT16_MAX)
		return;
	const char *filename = wadfiles[wadnum]->filename.c_str();
	const std::optional<std::string> list = ReadLump(wadnum, lump);
	if (!list)
	{
		MissingSource(wadfiles[wadnum]->lumps[lump].name, filename, 0);
		return;
	}
	ShaderListIO io;
	io.read_source = [wadnum, pk3](const std::string &lumpname) -> std::optional<std::string> {
		const uint16_t source = pk3 ? W_CheckNumForFullNamePK3(lumpname.c_str(), wadnum, 0)
									: W_CheckNumForNamePwad(lumpname.c_str(), wadnum, 0);
		if (source == INT16_MAX)
			return std::nullopt;
		return ReadSource(wadnum, source);
	};
	// The pointer holds only during this call: the text is a local of LoadNamedShader.
	io.load = [](int32_t number, const std::string &text, bool fragment) {
		HWD(LoadCustomShader)(number, text.c_str(), text.size(), fragment);
	};
	HWR_ParseShaderList(list->data(), list->size(), filename, pk3, io);
}

void HWR_LoadAllCustomShaders()
{
	for (uint16_t wad = 0; wad < numwadfiles; wad++)
		if (wadfiles[wad])
			HWR_LoadCustomShadersFromFile(wad, wadfiles[wad]->type == RET_PK3);
}

void HWR_CompileShaders()
{
	HWD(CompileShaders)();
}
