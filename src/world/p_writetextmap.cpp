// Writing the loaded map as map text.
#include "world/p_setup.h"

// Stand-in: the real writer turns the loaded map into "<folder>/TEXTMAP.<map>.txt"
// for the writetextmap command; nothing sets the round queue's writing mode yet.
void P_WriteTextmap() {}
