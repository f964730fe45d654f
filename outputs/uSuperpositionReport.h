#pragma once

// The fits of a run's structure files onto the first, said on standard error once for the run,
// however many of its outputs superpose the files (the PyMOL and Jmol scripts, the web page):
// one line per file after the first, for example "colmark: superposition: part 'HBB_HUMAN'
// (structure file '2hhbB.pdb') onto part 'HBA_HUMAN' (structure file '2hhbA.pdb'): RMSD 0.912 A
// over 128 of 141 CA pairs". A run of one structure file says nothing.

#include "check/uMessages.h"
#include "outputs/uRecordedRun.h"

class TSuperpositionReport : public TRecordedRun {
public:
    explicit TSuperpositionReport(TMessages& messages) : FMessages(messages) {}

protected:
    void WriteOutput() override;

private:
    TMessages& FMessages;
};
