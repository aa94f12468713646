#include "BoardFactory.h"

#include "LaserBoard.h"
#include "ZevErive.h"

std::unique_ptr<CBaseBoard> createBoard(int type)
{
    switch (type) {
    case LedBoardType:
        return std::make_unique<ZevErive>();
    case LaserBoardType:
        return std::make_unique<LaserBoard>();
    default:
        return nullptr;
    }
}
