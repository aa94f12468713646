/*
 * Builds the table that maps the core's error numbers to their default texts. The function returns
 * a new map by value, so each caller owns its table and may change it without affecting others.
 * The numbering has gaps: 18, 21, 28, 30, 39, 43, 45 and 51 have no entry, so a look-up has to
 * cope with a number that isn't found.
 */
#include "CoreErrorTexts.h"

std::map<int, std::string> makeCoreErrorTexts()
{
    // The map sorts by number, so the order of the lines doesn't matter, but a number listed twice
    // still compiles and leaves just one of its texts. The numbers must match the codes that are
    // thrown: CorePropertyCollection throws 34 for an unknown name and 35 for a refused value, and
    // those entries describe exactly these cases. Where a text is split over two literals the
    // compiler joins them, so the space before the first closing quote is what separates the
    // words, as in "or " followed by "corrupted."
    return {
        {0, "No errors."},
        {1, "Core error occurred."},
        {2, "Device not defined or initialized."},
        {3, "Property does not exist, or value not allowed."},
        {4,
         "Unable to identify expected interface: the library is not compatible or "
         "corrupted."},
        {5, "Module version mismatch."},
        {6, "Device interface version mismatch."},
        {7, "Current device can't be unloaded: using unknown library."},
        {8, "Unable to load library: file not accessible or corrupted."},
        {9, "DeviceCreate function failed."},
        {10,
         "Unable to identify CreateDevice function: the library is not compatible or "
         "corrupted."},
        {11,
         "Unable to identify DeleteDevice function: the library is not compatible or "
         "corrupted."},
        {12, "DeviceDelete function failed."},
        {13, "Unexpected device encountered."},
        {14, "Requested device seems fine, but the current one failed to unload."},
        {15, "Camera not loaded or initialized."},
        {16, "Specified device label already in use."},
        {17, "Can't find the device with the specified label."},
        {19, "Unsupported API. This device is not a state device"},
        {20, "Configuration not defined"},
        {22, "Device error encountered."},
        {23, "Property block not defined"},
        {24, "Internal inconsistency: unknown system exception encountered"},
        {25, "Device timed out"},
        {26, "Unsupported interface. This device is not a shutter."},
        {27, "Unsupported interface. The specified device is not a serial port."},
        {29, "Unsupported interface. Device is not of the correct type."},
        {31, "File open failed."},
        {32,
         "Invalid configuration file line encountered. Wrong number of tokens for the "
         "current context."},
        {33, "Reserved character(s) encountered in the value or name string."},
        {34, "Unrecognized core property."},
        {35, "Core property is read-only or the requested value is not allowed."},
        {36, "Configuration group not defined"},
        {37, "Camera image buffer read failed."},
        {38, "Group name already in use."},
        {40, "Failed to initialize circular buffer - memory requirements not adequate."},
        {41, "Circular buffer is empty."},
        {42, "Auto-focus focus device not defined."},
        {44, "Configuration name contains illegal characters (/\\*!')"},
        {46, "This operation can not be executed while sequence acquisition is running."},
        {47, "Out of memory."},
        {48, "Issue snapImage before getImage."},
        {49, "Null Pointer Exception."},
        {50, "Hub failed to create specified peripheral device."},
        {52,
         "Bad affine transform.  Affine transforms need to have 6 numbers; 2 rows of 3 "
         "column."},
    };
}
