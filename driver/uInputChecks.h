#pragma once

// Checks of the configured files, made after the run configuration is read and before
// anything is written.
//
// Raises Exception, naming both, when the script file is the same file as one of the run's
// inputs (the structure file, the alignment file, the run configuration, matrix.ini): writing
// the script would destroy that input. Warns on standard error of a structure path that
// names something other than a file (its parts then fail as for a missing file) and, when the
// viewer is to run, of a structure path with a blank, which the viewer's load command cannot
// take.
void CheckInputFiles();
