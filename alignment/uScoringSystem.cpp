/*
 * Reads the six scoring numbers straight into the caller's struct, so a second call overwrites
 * them all.
 */
#include "alignment/uScoringSystem.h"

#include "platform/IniFile.h"

void LoadScoringSystem(TScoringSystem& scoring, const std::string& fileName)
{
    const char* const section = "id_matrix";
    TIniFile ini(fileName);
    scoring.GapExists = ini.ReadInteger(section, "GapExists", 2147483647);
    scoring.GapExtend = ini.ReadInteger(section, "GapExtend", 2147483647);
    // With no key given, end gaps cost nothing, while inner gaps default to the largest 32-bit
    // cost.
    scoring.FlangGapExists = ini.ReadInteger(section, "FlangGapExists", 0);
    scoring.FlangGapExtend = ini.ReadInteger(section, "FlangGapExtend", 0);
    scoring.Equal = ini.ReadInteger(section, "Equal", 2147483647);
    scoring.NotEqual = ini.ReadInteger(section, "NotEqual", -2147483647);
}
