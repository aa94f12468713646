// Makes the board object for a board type chosen in the user interface.
#pragma once

#include "BoardKinds.h"

#include <memory>

// Null for a type that is neither board.
std::unique_ptr<CBaseBoard> createBoard(int type);
