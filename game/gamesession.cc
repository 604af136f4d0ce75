#include "game/gamesession.h"

GameSession Game;
