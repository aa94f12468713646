// A board kind's entries of the table as QML reads them.
#pragma once

#include <QVariantMap>

struct BoardKind;

// type, hasShutter, hasPulseWidth, minChannels, maxChannels, maxIntensityPercent; empty for
// no kind.
QVariantMap boardKindFacts(const BoardKind* kind);
// minDutyPercent, maxDutyPercent, minPeriodMs, maxPeriodMs of the kind that has a pulse width.
QVariantMap pulseWidthFacts();
