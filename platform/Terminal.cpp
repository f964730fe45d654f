/*
 * Asks the C library whether descriptor 0 is a terminal, with one implementation per platform.
 */
#include "platform/Terminal.h"

#ifdef _WIN32
#include <io.h>
bool StandardInputIsTerminal()
{
    return _isatty(0) != 0;
}
#else
#include <unistd.h>
bool StandardInputIsTerminal()
{
    return isatty(0) != 0;
}
#endif
