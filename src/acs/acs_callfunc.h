// The call-functions map scripts reach the game through (acs_environment
// registers them): each takes (thread, argument words, count), pushes one
// word when it has a result and answers true only when the thread now waits.
#pragma once

#include <cstdint>
#include <string_view>

#include "acs/vm/thread.h"

namespace yrvo::acs
{

#define YRVO_ACS_CALLFUNC(name) bool CallFunc_##name(vm::Thread *thread, const int32_t *args, uint32_t argc)

// Game and player queries (acs_query.cpp).
YRVO_ACS_CALLFUNC(Random);
YRVO_ACS_CALLFUNC(PlayerCount);
YRVO_ACS_CALLFUNC(GameType);
YRVO_ACS_CALLFUNC(GameSpeed);
YRVO_ACS_CALLFUNC(Timer);
YRVO_ACS_CALLFUNC(IsNetworkGame);
YRVO_ACS_CALLFUNC(PlayerTeam);
YRVO_ACS_CALLFUNC(PlayerRings);
YRVO_ACS_CALLFUNC(PlayerScore);
YRVO_ACS_CALLFUNC(PlayerNumber);
YRVO_ACS_CALLFUNC(ActivatorTID);
YRVO_ACS_CALLFUNC(strcmp);
YRVO_ACS_CALLFUNC(strcasecmp);
YRVO_ACS_CALLFUNC(HaveUnlockableTrigger);
YRVO_ACS_CALLFUNC(HaveUnlockable);
YRVO_ACS_CALLFUNC(PlayerSkin);
YRVO_ACS_CALLFUNC(GetObjectDye);
YRVO_ACS_CALLFUNC(PlayerEmeralds);
YRVO_ACS_CALLFUNC(PlayerLap);
YRVO_ACS_CALLFUNC(LowestLap);
YRVO_ACS_CALLFUNC(EncoreMode);
YRVO_ACS_CALLFUNC(PrisonBreak);
YRVO_ACS_CALLFUNC(TimeAttack);
YRVO_ACS_CALLFUNC(GrandPrix);
YRVO_ACS_CALLFUNC(GetGrabbedSprayCan);
YRVO_ACS_CALLFUNC(PlayerBot);
YRVO_ACS_CALLFUNC(PositionStart);
YRVO_ACS_CALLFUNC(FreePlay);
YRVO_ACS_CALLFUNC(CheckTutorialChallenge);
YRVO_ACS_CALLFUNC(PlayerLosing);
YRVO_ACS_CALLFUNC(PlayerExiting);
YRVO_ACS_CALLFUNC(PodiumPosition);

// Counting objects (acs_count.cpp). A type by its name, with or without
// "MT_": the types made at run time first, then the built-in ones.
bool ACS_GetMobjTypeFromString(std::string_view text, int32_t &type);
YRVO_ACS_CALLFUNC(ThingCount);
YRVO_ACS_CALLFUNC(CountEnemies);
YRVO_ACS_CALLFUNC(CountPushables);

// Map changes, sounds and waits (acs_map.cpp). A sound a script names: a
// leading "DS" or "SFX_" in capitals skipped, the rest found without regard to
// case; an empty text is sound 0 with no search. False when no slot has the name.
bool ACS_FindSound(std::string_view text, int32_t &sfx);
YRVO_ACS_CALLFUNC(TagWait);
YRVO_ACS_CALLFUNC(PolyWait);
YRVO_ACS_CALLFUNC(ChangeFloor);
YRVO_ACS_CALLFUNC(ChangeCeiling);
YRVO_ACS_CALLFUNC(LineSide);
YRVO_ACS_CALLFUNC(ClearLineSpecial);
YRVO_ACS_CALLFUNC(SectorSound);
YRVO_ACS_CALLFUNC(AmbientSound);
YRVO_ACS_CALLFUNC(SetLineTexture);
YRVO_ACS_CALLFUNC(SetLineSpecial);
YRVO_ACS_CALLFUNC(ThingSound);
YRVO_ACS_CALLFUNC(CameraWait);
YRVO_ACS_CALLFUNC(SetLineRenderStyle);

// Property access (acs_property.cpp). The first skin colour of exactly that
// name (case counts); false when none has it.
bool ACS_ColorFromName(std::string_view name, uint16_t &color);
YRVO_ACS_CALLFUNC(GetLineProperty);
YRVO_ACS_CALLFUNC(SetLineProperty);
YRVO_ACS_CALLFUNC(GetLineUserProperty);
YRVO_ACS_CALLFUNC(GetSectorProperty);
YRVO_ACS_CALLFUNC(SetSectorProperty);
YRVO_ACS_CALLFUNC(GetSectorUserProperty);
YRVO_ACS_CALLFUNC(GetSideProperty);
YRVO_ACS_CALLFUNC(SetSideProperty);
YRVO_ACS_CALLFUNC(GetSideUserProperty);
YRVO_ACS_CALLFUNC(GetThingProperty);
YRVO_ACS_CALLFUNC(SetThingProperty);
YRVO_ACS_CALLFUNC(GetThingUserProperty);

// Dialogue, messages, music and round flow (acs_round.cpp).
YRVO_ACS_CALLFUNC(PodiumFinish);
YRVO_ACS_CALLFUNC(MapWarp);
YRVO_ACS_CALLFUNC(AddBot);
YRVO_ACS_CALLFUNC(StopLevelExit);
YRVO_ACS_CALLFUNC(ExitLevel);
YRVO_ACS_CALLFUNC(MusicPlay);
YRVO_ACS_CALLFUNC(MusicStopAll);
YRVO_ACS_CALLFUNC(MusicRemap);
YRVO_ACS_CALLFUNC(Freeze);
YRVO_ACS_CALLFUNC(MusicDim);
YRVO_ACS_CALLFUNC(DialogueSetSpeaker);
YRVO_ACS_CALLFUNC(DialogueSetCustomSpeaker);
YRVO_ACS_CALLFUNC(DialogueNewText);
YRVO_ACS_CALLFUNC(DialogueWaitDismiss);
YRVO_ACS_CALLFUNC(DialogueWaitText);
YRVO_ACS_CALLFUNC(DialogueAutoDismiss);
YRVO_ACS_CALLFUNC(AddMessage);
YRVO_ACS_CALLFUNC(AddMessageForPlayer);
YRVO_ACS_CALLFUNC(ClearPersistentMessages);
YRVO_ACS_CALLFUNC(ClearPersistentMessageForPlayer);
// The print endings: the title-card echo for the activator's player or for
// everybody, or the console; each empties the print buffer.
YRVO_ACS_CALLFUNC(EndPrint);
YRVO_ACS_CALLFUNC(EndPrintBold);
YRVO_ACS_CALLFUNC(EndLog);

#undef YRVO_ACS_CALLFUNC

} // namespace yrvo::acs
