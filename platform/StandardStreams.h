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

// Whether descriptor fd (0, 1 or 2) was closed when OpenNullOnClosedStandardStreams ran.
bool StandardStreamWasClosed(int fd);

// A reader of standard output that leaves early (a pipe into grep -q or head) then makes the
// writes fail with "Broken pipe", an error the tool reports after its files are finished,
// instead of ending the process by SIGPIPE with the script not yet in place. A handler that
// does nothing rather than SIG_IGN: a program the tool starts gets the default back at exec.
// Nothing on Windows, which has no such signal.
void ReportBrokenPipesAsWriteErrors();
