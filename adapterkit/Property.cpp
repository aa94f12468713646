/*
 * Implements the property kinds on top of shared state for limits, allowed values, sequences and
 * the attached action. In the numeric kinds each setter converts its input and ends in one
 * checking setter, SetFromDouble for floats and SetFromInt for integers, so limits are tested in
 * one place. Setters return false and keep the old value when they refuse. They check neither the
 * allowed values nor the read-only flag and run no action; that is left to the caller.
 */
#include "Property.h"

#include "NumberText.h"

#include <cmath>
#include <iterator>

namespace ZR {

Property::Property(const std::string& name) : m_name(name)
{
}

bool Property::HasLimits() const
{
    return m_hasLimits;
}

double Property::GetLowLimit() const
{
    return m_hasLimits ? m_low : 0.0;
}

double Property::GetHighLimit() const
{
    return m_hasLimits ? m_high : 0.0;
}

// False means no limits are in force afterwards, even if there were some before: calling this with
// 5 and 5 removes an earlier range. The current value is not tested against the new range.
bool Property::SetLimits(double low, double high)
{
    m_low = low;
    m_high = high;
    // Limits and a list of allowed values exclude each other.
    m_hasLimits = m_allowedValues.empty() && low < high;
    return m_hasLimits;
}

// A capacity of 0 switches sequencing off; entries already collected stay.
void Property::SetSequenceable(int32_t capacity)
{
    m_sequenceCapacity = capacity;
    m_sequenceable = capacity != 0;
}

int32_t Property::GetSequenceCapacity() const
{
    return m_sequenceCapacity;
}

std::vector<std::string> Property::GetSequence() const
{
    return m_sequence;
}

int Property::ClearSequence()
{
    m_sequence.clear();
    return Ok;
}

int Property::AddToSequence(const std::string& value)
{
    // The value is stored before the size is tested, so it remains in the sequence even when the
    // error is returned. With capacity 2, the third call appends its value and gives
    // ErrSequenceTooLarge.
    m_sequence.push_back(value);
    return static_cast<long long>(m_sequence.size()) > m_sequenceCapacity ? ErrSequenceTooLarge
                                                                          : Ok;
}

int Property::SendSequence()
{
    return CallAction(SequenceLoaded);
}

std::string Property::CopyName() const
{
    return m_name;
}

// The action receives this property, so it can read the value just stored or replace it.
int Property::CallAction(ActionKind kind)
{
    return m_action ? m_action->Execute(this, kind) : Ok;
}

bool Property::IsAllowed(const std::string& value) const
{
    return m_allowedValues.empty() || m_allowedValues.count(value) != 0;
}

unsigned Property::GetAllowedValueCount() const
{
    return static_cast<unsigned>(m_allowedValues.size());
}

bool Property::GetAllowedValueAt(unsigned index, std::string& value) const
{
    // Checked first because advancing a set iterator past the end is undefined. The walk to the
    // index takes linear time.
    if (index >= m_allowedValues.size())
        return false;
    value = *std::next(m_allowedValues.begin(), index);
    return true;
}

bool Property::WithinLimits(double value) const
{
    // Written so that NaN counts as outside.
    return !m_hasLimits || (value >= m_low && value <= m_high);
}

bool StringProperty::SetFromText(const std::string& text)
{
    m_value = text;
    return true;
}

bool StringProperty::SetFromInt(int32_t value)
{
    m_value = formatInteger(value);
    return true;
}

bool StringProperty::SetFromDouble(double value)
{
    // Two significant digits are kept, so 3.14159 is stored as "3.1" and the rest is lost to later
    // reads.
    m_value = formatGeneral(value, 2);
    return true;
}

bool StringProperty::GetAsText(std::string& text) const
{
    text = m_value;
    return true;
}

bool StringProperty::GetAsInt(int32_t& value) const
{
    value = leadingInteger(m_value);
    return true;
}

bool StringProperty::GetAsDouble(double& value) const
{
    value = leadingDouble(m_value);
    return true;
}

bool StringProperty::SetLimits(double, double)
{
    return false;
}

bool FloatProperty::SetFromText(const std::string& text)
{
    return SetFromDouble(leadingDouble(text));
}

bool FloatProperty::SetFromInt(int32_t value)
{
    return SetFromDouble(value);
}

// Rounds to the property's precision first and checks the result, so limits apply to what is
// really stored. 1.2345678 scales to 1234567.8, gains 0.5, floors to 1234568 and is stored as
// 1.234568.
bool FloatProperty::SetFromDouble(double value)
{
    // Half away from zero at the property's precision.
    const double scaled =
        value >= 0 ? std::floor(value * m_scale + 0.5) : std::ceil(value * m_scale - 0.5);
    // Plus zero: a negative value that rounds to zero would read "-0.000000",
    // which reads back as "0.000000".
    const double rounded = scaled / m_scale + 0.0;
    // A value too large for its text would read back as another number; one
    // beyond the double range as infinity.
    if (std::isinf(rounded) || !fixedTextFits(rounded, m_decimals) || !WithinLimits(rounded))
        return false;
    m_value = rounded;
    return true;
}

bool FloatProperty::GetAsText(std::string& text) const
{
    text = formatFixed(m_value, m_decimals);
    return true;
}

bool FloatProperty::GetAsInt(int32_t& value) const
{
    value = truncateToInt32(m_value);
    return true;
}

bool FloatProperty::GetAsDouble(double& value) const
{
    value = m_value;
    return true;
}

// Rounds the bounds inward to the property's steps: a low limit of 0.0000004 becomes 0.000001 and
// a high limit of 1.0000009 becomes 1.0. A range that holds no step ends with low above high, and
// the base then sets no limits.
bool FloatProperty::SetLimits(double low, double high)
{
    // Only values the property can hold may bound it.
    return Property::SetLimits(std::ceil(low * m_scale) / m_scale,
                               std::floor(high * m_scale) / m_scale);
}

bool IntegerProperty::SetFromText(const std::string& text)
{
    return SetFromInt(leadingInteger(text));
}

bool IntegerProperty::SetFromInt(int32_t value)
{
    if (!WithinLimits(value))
        return false;
    m_value = value;
    return true;
}

// Drops the fraction before the limits are tested, so 10.9 passes a high limit of 10 and is stored
// as 10.
bool IntegerProperty::SetFromDouble(double value)
{
    return SetFromInt(truncateToInt32(value));
}

bool IntegerProperty::GetAsText(std::string& text) const
{
    text = formatInteger(m_value);
    return true;
}

bool IntegerProperty::GetAsInt(int32_t& value) const
{
    value = m_value;
    return true;
}

bool IntegerProperty::GetAsDouble(double& value) const
{
    value = m_value;
    return true;
}

} // namespace ZR
