/*
 * Shifts each exchange result into a three-bit history and judges loss by counting the set bits.
 */
#include "LossJudge.h"

#include <bitset>

namespace {

const unsigned KeptExchangesMask = 0b111;
const std::size_t FailuresForLoss = 2;

} // namespace

void LossJudge::answered()
{
    push(false);
}

bool LossJudge::failed()
{
    push(true);
    return std::bitset<3>(m_recentFailures).count() >= FailuresForLoss;
}

void LossJudge::reset()
{
    m_recentFailures = 0;
}

void LossJudge::push(bool failure)
{
    // Failure, answer, failure gives 0b101, a loss; two answers later 0b100 holds one failure.
    m_recentFailures = ((m_recentFailures << 1) | (failure ? 1u : 0u)) & KeptExchangesMask;
}
