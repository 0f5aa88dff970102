#pragma once
// A path past the folders.
#include "../core/game_state.h"
#include "screen/console.h"
