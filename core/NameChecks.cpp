/*
 * Validates caller-supplied text and throws on the first rule broken. Null is tested first in each
 * check, because the string searches that follow need a valid pointer. Labels must also be
 * non-empty, whereas empty property names, values, group names and preset names pass.
 */
#include "NameChecks.h"

#include "CZRError.h"
#include "Quoted.h"

#include <cstring>

namespace {

bool hasComma(const char* text)
{
    return std::strchr(text, ',') != nullptr;
}

void checkCommaFree(const char* text, const char* nullText, const char* kind)
{
    if (!text)
        throw CZRError(nullText, zr::CoreErrNullPointer);
    // For the label "Cam,1" the message reads: Device label "Cam,1" contains reserved characters.
    if (hasComma(text))
        throw CZRError(std::string(kind) + " " + quoted(text) + " contains reserved characters",
                       zr::CoreErrReservedCharacters);
}

} // namespace

void checkLabel(const char* label)
{
    if (!label)
        throw CZRError("Null device label", zr::CoreErrNullPointer);
    // Tested apart from the shared check, which accepts empty text.
    if (!*label)
        throw CZRError("Empty device label", zr::CoreErrGeneric);
    checkCommaFree(label, "Null device label", "Device label");
}

void checkPropertyName(const char* name)
{
    checkCommaFree(name, "Null property name", "Property name");
}

void checkPropertyValue(const char* value)
{
    checkCommaFree(value, "Null property value", "Property value");
}

void checkConfigGroupName(const char* name)
{
    checkCommaFree(name, "Null configuration group name", "Configuration group name");
}

void checkConfigPresetName(const char* name)
{
    if (!name)
        throw CZRError("Null configuration preset name", zr::CoreErrNullPointer);
    // strpbrk finds the first character that belongs to the set, so a single one is enough to
    // reject the name.
    if (std::strpbrk(name, ",/\\*!'"))
        throw CZRError("Configuration preset name " + quoted(name)
                           + " contains reserved or invalid characters",
                       zr::CoreErrInvalidPresetName);
}
