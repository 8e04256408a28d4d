// Script layer services that the rest of the engine calls.
#pragma once

// Forgets every script handle on the given address before its memory goes away.
void LUA_InvalidateUserdata(void *data);
