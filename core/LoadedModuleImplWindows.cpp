/*
 * Implements the module interface with LoadLibraryA, GetProcAddress and FreeLibrary, and compiles
 * to nothing on other platforms. As with the handle's other users, a null handle_ means unloaded:
 * unload then returns quietly, while getFunction throws.
 */
#ifdef _WIN32

#include "LoadedModuleImplWindows.h"

#include "CZRError.h"

namespace {

CZRError systemError()
{
    // Read before any other system call, since a later call may overwrite the thread's last error.
    const DWORD errorNumber = GetLastError();
    char* buffer = nullptr;
    // The system allocates the buffer, hence the cast of its address and the LocalFree below.
    // IGNORE_INSERTS leaves placeholders such as %1 in the text, as no arguments are supplied for
    // them.
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, errorNumber, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
        reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    if (length == 0 || !buffer)
        return CZRError("Operating system error message not available", zr::CoreErrGeneric);
    std::string text(buffer, length);
    LocalFree(buffer);
    // System messages end in a line break. If the text is all white space, npos + 1 wraps to 0 and
    // everything is erased.
    text.erase(text.find_last_not_of(" \f\n\r\t\v") + 1);
    // Windows gives this same message when a dependency is missing. The comparison needs the
    // trimmed text and matches only the English wording; other languages keep the system's text.
    if (text == "The specified module could not be found.")
        text = "The module, or a module it depends upon, could not be found (Windows error: " + text
            + ")";
    return CZRError(text, zr::CoreErrGeneric);
}

} // namespace

std::unique_ptr<LoadedModuleImpl> LoadedModuleImpl::open(const std::string& path)
{
    return std::make_unique<LoadedModuleImplWindows>(path);
}

LoadedModuleImplWindows::LoadedModuleImplWindows(const std::string& path)
{
    // No dialog box for a missing or unreadable file.
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    handle_ = LoadLibraryA(path.c_str());
    // The error mode belongs to the whole process, so it is restored before the result is tested,
    // on success and failure alike.
    SetErrorMode(previousMode);
    if (!handle_)
        throw systemError();
}

void LoadedModuleImplWindows::unload()
{
    if (!handle_)
        return;
    if (!FreeLibrary(handle_))
        throw systemError();
    handle_ = nullptr;
}

void* LoadedModuleImplWindows::getFunction(const char* name)
{
    if (!handle_)
        throw CZRError("Cannot get function from unloaded module", zr::CoreErrGeneric);
    FARPROC address = GetProcAddress(handle_, name);
    if (!address)
        throw systemError();
    return reinterpret_cast<void*>(address);
}

#endif
