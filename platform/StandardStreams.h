#pragma once

// Start-up care of the three standard streams, called first thing in main.

// Opens the null device on every one of descriptors 0, 1 and 2 that is closed, so that no file
// the tool opens later takes one of their numbers (a script opened as descriptor 1 would
// receive the tool's own standard output lines).
void OpenNullOnClosedStandardStreams();

// Windows: puts standard input and output in binary mode, so the CR LF line ends the tool
// writes are not turned into CR CR LF and an alignment read from standard input keeps its
// bytes. Nothing elsewhere.
void UseBinaryStandardStreams();
