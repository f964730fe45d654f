#include "driver/uCheckRun.h"

#include "alignment/uScoringSystem.h"
#include "driver/uRunConfiguration.h"
#include "platform/Paths.h"

void CheckRun()
{
    ReadRunConfiguration();
    TScoringSystem scoring;
    LoadScoringSystem(scoring, ExecutableDirectory() + "matrix.ini");
}
