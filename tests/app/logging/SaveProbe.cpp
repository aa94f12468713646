// Saves its second argument as the whole file named by its first, for tests
// that watch a save from outside (its system calls).
#include "WholeFileSave.h"

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 3)
        return 2;
    QString cause;
    const SaveResult result =
        saveWholeFile(QString::fromLocal8Bit(argv[1]), QByteArray(argv[2]), cause);
    if (result != SaveResult::Saved)
        std::fprintf(stderr, "%s\n", qPrintable(cause));
    return result == SaveResult::Saved ? 0 : 1;
}
