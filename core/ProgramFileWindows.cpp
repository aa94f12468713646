/*
 * Finds the module that contains this very function, then asks Windows for its path, growing the
 * buffer until the path fits.
 */
#ifdef _WIN32

#include "ProgramFile.h"

#include "CZRError.h"

#include <windows.h>

#include <vector>

std::string programFilePath()
{
    HMODULE module = nullptr;
    // The function's own address identifies the module, be it DLL or executable. The reference
    // count is left unchanged, so there is no handle to free.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS
                                | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&programFilePath), &module))
        throw CZRError("Cannot get handle to DLL or executable (Windows system error code "
                           + std::to_string(GetLastError()) + ")",
                       zr::CoreErrGeneric);
    std::vector<char> buffer(1024);
    for (;;) {
        const DWORD length =
            GetModuleFileNameA(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            throw CZRError("Cannot get filename of DLL or executable (Windows system error code "
                               + std::to_string(GetLastError()) + ")",
                           zr::CoreErrGeneric);
        // A truncated result returns the full buffer size, so only a smaller length proves the
        // path complete; otherwise the loop retries with 2048 bytes, then 3072, and so on.
        if (length < buffer.size())
            return std::string(buffer.data(), length);
        buffer.resize(buffer.size() + 1024);
    }
}

#endif
