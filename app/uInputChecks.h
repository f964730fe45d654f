#pragma once

#include "check/uMessages.h"
#include "check/uRunConfiguration.h"

// Checks of the configured files, made after the run configuration is read and before
// anything is written.
//
// Raises Exception, naming both, when an output file (the script, the PyMOL or Jmol script,
// the web page, the residue map) is the same file as one of the run's inputs (the structure
// file, the alignment file or the file standard input reads it from, the run configuration,
// matrix.ini), as another output, or as the file standard output is redirected to: writing it
// would destroy the other. Raises as well when the script is to go to a standard output that
// was closed at the start. Warns of a structure path that
// names something other than a file (its parts then fail as for a missing file) and, when the
// viewer is to run, of a structure path with a blank, which the viewer's load command cannot
// take.
void CheckInputFiles(const TRunConfiguration& run, TMessages& messages);
