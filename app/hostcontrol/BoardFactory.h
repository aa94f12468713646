// Makes the board object for a board type chosen in the user interface.
#pragma once

#include <memory>

class CBaseBoard;

enum BoardType : int { LedBoardType = 0, LaserBoardType = 1 };

// Null for a type that is neither board.
std::unique_ptr<CBaseBoard> createBoard(int type);
