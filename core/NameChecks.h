// The checks every name and value passes before it reaches a device; each
// throws CZRError with its own text (49 for null, 33 or 44 for reserved
// characters).
#pragma once

void checkLabel(const char* label);
void checkPropertyName(const char* name);
void checkPropertyValue(const char* value);
void checkConfigGroupName(const char* name);
// A preset name further reserves / \ * ! and the apostrophe.
void checkConfigPresetName(const char* name);
