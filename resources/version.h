// The program's version and maker, shown by Explorer's Details tab and the installer.
#pragma once

#define VELMORA_VERSION_MAJOR 1
#define VELMORA_VERSION_MINOR 0
#define VELMORA_VERSION_PATCH 0
#define VELMORA_VERSION_TEXT "1.0.0"
#define VELMORA_PUBLISHER "Brightloom"
#define VELMORA_COPYRIGHT "Copyright (C) 2026 Brightloom"
