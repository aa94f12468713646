// Sets arbitrary value texts on the kit's text, integer and floating-point
// properties, with and without limits: a text a property takes must read
// back as a text that the property takes again and reads back unchanged,
// within its limits. Input: property kind, limits, then the value text.
#include "NumberText.h"
#include "Property.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

std::unique_ptr<ZR::Property> makeProperty(uint8_t kind)
{
    switch (kind % 3) {
    case 0:
        return std::make_unique<ZR::StringProperty>("Text");
    case 1:
        return std::make_unique<ZR::IntegerProperty>("Integer");
    default:
        return std::make_unique<ZR::FloatProperty>("Float");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const bool limited = data[0] & 0x10;
    const double low = static_cast<int8_t>(data[1]) * 10.5;
    const double high = low + data[2];
    const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);

    const auto property = makeProperty(data[0]);
    if (limited)
        property->SetLimits(low, high);
    if (!property->SetFromText(text))
        return 0;
    std::string readText;
    double readValue = 0;
    if (!property->GetAsText(readText) || !property->GetAsDouble(readValue))
        std::abort();
    if (property->HasLimits()
        && (readValue < property->GetLowLimit() - 1e-6
            || readValue > property->GetHighLimit() + 1e-6))
        std::abort();

    const auto again = makeProperty(data[0]);
    if (limited)
        again->SetLimits(low, high);
    std::string readAgain;
    if (!again->SetFromText(readText) || !again->GetAsText(readAgain) || readAgain != readText)
        std::abort();

    ZR::leadingInteger(text);
    ZR::truncateToInt32(ZR::leadingDouble(text));
    return 0;
}
