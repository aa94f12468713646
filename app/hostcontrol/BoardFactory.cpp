/*
 * Looks the type up in the table of kinds and gives the caller a new board of its own on each
 * call.
 */
#include "BoardFactory.h"

#include "CBaseBoard.h"

std::unique_ptr<CBaseBoard> createBoard(int type)
{
    const BoardKind* kind = boardKind(type);
    return kind ? kind->make() : nullptr;
}
