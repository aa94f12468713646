#include "BoardKinds.h"

#include "LaserBoard.h"
#include "ZevErive.h"

#include <iterator>

namespace {

template <typename Board>
std::unique_ptr<CBaseBoard> makeBoard()
{
    return std::make_unique<Board>();
}

const BoardKind Kinds[] = {
    {LedBoardType, "LedControlDevice", "ZEVErive", "ZEVErive", false, true, 1, 8,
     makeBoard<ZevErive>},
    {LaserBoardType, "DarovAzovavaDevice", "DarovAzovava", "DarovAzovava", true, false, 1, 8,
     makeBoard<LaserBoard>},
};

} // namespace

const BoardKind* boardKind(int type)
{
    for (const BoardKind& kind : Kinds) {
        if (kind.type == type)
            return &kind;
    }
    return nullptr;
}
