#pragma once

// True when standard input is an interactive terminal (a read from it waits for typing).
bool StandardInputIsTerminal();
