// Binds a property action to a member function of the board device.
#pragma once

#include "ActionFunctor.h"

namespace ZR {

template <class Board>
class Action : public ActionFunctor {
public:
    using Member = int (Board::*)(PropertyBase* property, ActionKind kind);

    // The board is not owned; it owns the property that owns this action.
    Action(Board* board, Member member) : m_board(board), m_member(member) {}

    int Execute(PropertyBase* property, ActionKind kind) override
    {
        return (m_board->*m_member)(property, kind);
    }

private:
    Board* m_board;
    Member m_member;
};

} // namespace ZR
