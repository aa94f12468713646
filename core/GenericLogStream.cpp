/*
 * Gathers the pieces in a string stream and passes the whole text to the logger on destruction.
 */
#include "GenericLogStream.h"

#include <locale>

namespace zr {
namespace logging {

GenericLogStream::GenericLogStream(const Logger& logger, LogLevel level)
    : logger_(logger),
      level_(level)
{
    // Keeps numbers independent of the global locale: 1234 is written as 1234, never as 1,234.
    text_.imbue(std::locale::classic());
}

GenericLogStream::~GenericLogStream()
{
    logger_(level_, text_.str());
}

} // namespace logging
} // namespace zr
