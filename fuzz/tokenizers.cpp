// Definition texts through both lexers (the zone-block one and the one with
// two token slots) and through the word splitter, on the text and in place.
#include <string>
#include <string_view>

#include "core/m_tokenizer.h"
#include "core/z_zone.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz_start_console();
	const std::string text(reinterpret_cast<const char *>(data), size);

	int steps = 0;
	for (char *token = M_GetToken(text.c_str()); token; token = M_GetToken(nullptr))
	{
		if (++steps % 7 == 0)
			M_UnGetToken();
		Z_Free(token);
		if (steps > 100000)
			break;
	}

	M_TokenizerOpen(text.data(), text.size());
	for (int i = 0; i < 100000; i++)
	{
		const char *token = M_TokenizerRead(static_cast<uint32_t>(i & 1));
		if (!token)
			break;
		(void)M_TokenizerJustReadString();
		if (i % 11 == 5)
			M_TokenizerSetEndPos(M_TokenizerGetEndPos());
	}
	M_TokenizerClose();

	std::size_t pos = 0;
	while (!M_NextWord(text, pos, " =\t\r\n").empty())
		;
	std::string line = text;
	char *rest = nullptr;
	for (char *word = M_CutWord(line.data(), " ", &rest); word; word = M_CutWord(rest, " =", &rest))
		;
	return 0;
}
