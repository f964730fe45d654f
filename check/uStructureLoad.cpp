/*
 * Loads a structure and explains malformed fields that the check does not need. LoadStructure sets
 * the lenient switch, loads, and then reads the protein's UnusedFields record: a failed load may
 * gain a hint about the switch, a successful one may give a warning.
 */
#include "check/uStructureLoad.h"

#include <cstdio>

#include "check/uMessages.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"
#include "structure/uPDBErrors.h"
#include "structure/uPDBStructure.h"

std::string MissingStructureText(const TProtein& protein)
{
    if (FileExists(protein.FileName)) return "";
    return NamedFile("structure file", protein.FileName) + " not found";
}

// Empty when lenient reading is already on, as the hint would then suggest a setting in use, or
// when no unused field was recorded.
std::string UnusedFieldHint(const TProtein& protein)
{
    const TUnusedFieldReading& unused = protein.UnusedFields;
    if (unused.ReadAsZero || unused.Field.empty()) return "";
    // The message names the field already.
    return " (a field the check does not use: pdb_lenient=1 in [check_task] reads such fields as 0)";
}

std::string UnusedFieldWarning(const TProtein& protein)
{
    const TUnusedFieldReading& unused = protein.UnusedFields;
    if (!unused.ReadAsZero || unused.Count == 0) return "";
    return NamedFile("structure file", protein.FileName) + ": " + std::to_string(unused.Count) +
           (unused.Count == 1 ? " malformed field" : " malformed fields") +
           " that the check does not use read as 0 (pdb_lenient=1); the first: line " +
           std::to_string(unused.FieldLineIndex + 1) + ", " + unused.Field + " '" + unused.Text + "'";
}

void LoadStructure(TProtein& protein, bool lenient, TMessages& messages)
{
    // Must be set before Load, which does the reading.
    protein.UnusedFields.ReadAsZero = lenient;
    // The message stays as it was, in an error of the same kind, with the hint behind it.
    try {
        protein.Load();
    } catch (const EPdbException& e) {
        const std::string hint = UnusedFieldHint(protein);
        // Without a hint the original exception object travels on unchanged.
        if (hint.empty()) throw;
        EPdbException hinted(e.Message() + hint);
        // The new exception is built from the text alone, so the line number has to be carried
        // over by hand.
        hinted.LineNumber = e.LineNumber;
        throw hinted;
    } catch (const EConvertError& e) {
        const std::string hint = UnusedFieldHint(protein);
        if (hint.empty()) throw;
        throw EConvertError(e.Message() + hint);
    }
    const std::string warning = UnusedFieldWarning(protein);
    if (!warning.empty()) messages.Warn(warning);
}
