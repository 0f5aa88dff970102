#pragma once
// Core reaching up to the context that is built on it.
#include <string>

#include "game/game.h"
