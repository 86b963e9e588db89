// Resource ids, shared by velmora.rc and the code.
#pragma once

#define VELMORA_ICON 1
