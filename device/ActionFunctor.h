// The action callback a property runs before reads and after writes.
#pragma once

#include "DeviceCodes.h"

namespace ZR {

class PropertyBase;

class ActionFunctor {
public:
    virtual ~ActionFunctor() {}
    virtual int Execute(PropertyBase* property, ActionKind kind) = 0;
};

} // namespace ZR
