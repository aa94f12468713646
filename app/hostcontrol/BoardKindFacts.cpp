/*
 * Copies limits and abilities from the table of board kinds into maps under fixed key names. A
 * reader finds a value by its key's exact spelling, so a key renamed here must be renamed there
 * too. The highest intensity is turned from tenths into percent on the way, 1000 becoming 100.0.
 */
#include "BoardKindFacts.h"

#include "BoardKinds.h"

QVariantMap boardKindFacts(const BoardKind* kind)
{
    if (!kind)
        return {};
    return {{QStringLiteral("type"), kind->type},
            {QStringLiteral("hasShutter"), kind->hasShutter},
            {QStringLiteral("hasPulseWidth"), kind->hasPulseWidth},
            {QStringLiteral("minChannels"), kind->minChannels},
            {QStringLiteral("maxChannels"), kind->maxChannels},
            {QStringLiteral("maxIntensityPercent"), kind->maxIntensityTenths / 10.0}};
}

QVariantMap pulseWidthFacts()
{
    const BoardKind& kind = pulseWidthKind();
    return {{QStringLiteral("minDutyPercent"), kind.minDutyPercent},
            {QStringLiteral("maxDutyPercent"), kind.maxDutyPercent},
            {QStringLiteral("minPeriodMs"), kind.minPeriodMs},
            {QStringLiteral("maxPeriodMs"), kind.maxPeriodMs}};
}
