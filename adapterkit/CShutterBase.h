// The base of shutter devices: the kit's device slots plus the initialised
// flag that Initialize sets and Shutdown clears.
#pragma once

#include "CDeviceBase.h"

template <class Board>
class CShutterBase : public CDeviceBase<ZR::Shutter, Board> {
public:
    bool IsInitialised() const { return m_initialised; }

protected:
    void SetInitialised(bool initialised) { m_initialised = initialised; }

private:
    bool m_initialised = false;
};
