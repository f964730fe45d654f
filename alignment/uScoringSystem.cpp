/*
 * Reads the pairwise aligner's scoring numbers from an ini file and tells the caller when the file
 * supplied none of them. An unreadable file raises before any field is written. Otherwise all six
 * numbers are set first, and only then is the cause of a warning worked out; Matrix stays as the
 * caller set it.
 */
#include "alignment/uScoringSystem.h"

#include "platform/Exception.h"
#include "platform/IniFile.h"

namespace {
const char* const Section = "id_matrix";
}

std::string LoadScoringSystem(TScoringSystem& scoring, const std::string& fileName)
{
    TIniFile ini(fileName);
    // Read as empty, such a file would give the defaults, whose scores wrap around: every
    // alignment would then be meaningless without a word of why.
    if (ini.State() == TIniFile::TState::Unreadable)
        throw Exception("scoring file '" + fileName + "' cannot be read: " + ini.ReadErrorText());
    scoring.GapExists = ini.ReadInteger(Section, "GapExists", 2147483647);
    scoring.GapExtend = ini.ReadInteger(Section, "GapExtend", 2147483647);
    // End gaps cost nothing unless the file says otherwise, while the other four defaults lie at
    // the integer limits.
    scoring.FlangGapExists = ini.ReadInteger(Section, "FlangGapExists", 0);
    scoring.FlangGapExtend = ini.ReadInteger(Section, "FlangGapExtend", 0);
    scoring.Equal = ini.ReadInteger(Section, "Equal", 2147483647);
    scoring.NotEqual = ini.ReadInteger(Section, "NotEqual", -2147483647);
    const std::string file = "scoring file '" + fileName + "'";
    const std::string meaningless =
        "; every score is then 2147483647 and the alignment of the chains is meaningless";
    if (ini.State() == TIniFile::TState::Missing) return file + " not found" + meaningless;
    // A key missing from a section that exists takes its default without a warning.
    if (ini.HasSection(Section)) return "";
    if (!ini.WideEncoding().empty())
        return file + " is " + ini.WideEncoding() + " text, which is not read (save it as UTF-8 or ASCII)" +
               meaningless;
    return file + " has no [" + Section + "] section" + meaningless;
}
