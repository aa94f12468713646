// The sequence file's save and strict read on a large store, printed.
#pragma once

// False, with the reason on standard error, when the file can't be saved.
bool printSequenceFileFigures();
