/*
 * Turns the events of a run into warnings, notes and errors worded for the user. RunStarted keeps
 * the run's data and checks the alignment as a whole. For each part, PartStarted empties the
 * counters, ResiduePlaced and ResidueMarked fill them, and PartFinished reads them for its summary
 * line and warnings, so the events must come in that order. A part that fails goes through
 * PartFailed instead, where FailureText picks the wording by the kind of failure and the unnamed
 * namespace's helpers list what the structure does hold.
 */
#include "outputs/uDiagnostics.h"

#include <cstdio>
#include <vector>

#include "alignment/uSequences.h"
#include "check/uMessages.h"
#include "check/uPartLookup.h"
#include "check/uStructureLoad.h"
#include "platform/FileIdentity.h"
#include "structure/uPDBStructure.h"

namespace {

// A blank chain name would be invisible in a message, so it is spelled out.
std::string ChainText(const std::string& id)
{
    if (id.empty() || id == " ") return "(blank)";
    return id;
}

// Models 1, 2, 3 give "models 1-3"; 1, 2, 4 have a hole and are listed as "models 1, 2, 4"; a
// single one gives "model 1". A list with holes stops after twelve numbers, while an unbroken
// range of any length stays short.
std::string ModelsText(const TProtein& protein)
{
    const std::int32_t n = protein.Count();
    std::vector<std::int32_t> numbers;
    for (std::int32_t i = 0; i < n; ++i) numbers.push_back(protein.Models(i)->ModelNumber);
    bool consecutive = true;
    for (std::size_t i = 1; i < numbers.size(); ++i)
        consecutive = consecutive && numbers[i] == numbers[i - 1] + 1;
    if (numbers.size() > 1 && consecutive)
        return "models " + std::to_string(numbers.front()) + "-" + std::to_string(numbers.back());
    std::string text = numbers.size() == 1 ? "model " : "models ";
    for (std::size_t i = 0; i < numbers.size() && i < 12; ++i)
        text += (i ? ", " : "") + std::to_string(numbers[i]);
    if (numbers.size() > 12) text += ", ...";
    return text;
}

std::string ChainsText(const TModel& model)
{
    std::string text;
    for (std::int32_t i = 0; i < model.Count(); ++i)
        text += (i ? ", " : "") + ChainText(model.Chains(i)->ChainName);
    return text.empty() ? "none" : text;
}

// The factor 100.0 makes the division a floating-point one: 1 of 3 gives "33.3%". A whole of 0
// gives "0.0%" rather than a division by zero.
std::string Percent(std::int32_t part, std::int32_t whole)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f%%", whole > 0 ? 100.0 * part / whole : 0.0);
    return buffer;
}

// Why a structure gave no model. A file that was read holds no atoms: the reader has read it
// in the format it found (PDB or mmCIF, either of them gzip-compressed).
std::string StructureFileProblem(const TProtein& protein)
{
    // The checks run from the most basic cause to the most specific, and the first that applies is
    // reported. Only when none of the earlier ones does is the file said to hold no atoms.
    const std::string& fileName = protein.FileName;
    if (fileName.empty()) return "no structure file is configured (key pdb_file in [check_task])";
    if (std::string problem = PathProblem(fileName); !problem.empty())
        return NamedFile("structure file", fileName) + " " + problem;
    if (std::string missing = MissingStructureText(protein); !missing.empty()) return missing;
    if (protein.Format == TStructureFormat::Cif)
        return NamedFile("structure file", fileName) + " holds no atoms (read as mmCIF)";
    return NamedFile("structure file", fileName) + " holds no ATOM records";
}

// The first eight names, comma-separated, and ", ..." where there are more.
std::string FirstNamesText(const std::vector<std::string>& names)
{
    std::string list;
    for (std::size_t i = 0; i < names.size() && i < 8; ++i) list += (i ? ", " : "") + names[i];
    if (names.size() > 8) list += ", ...";
    return list;
}

// Why a chain yields no letters: the names of its residues, none of them in the residue table.
std::string ResiduesWithoutLetterText(const TPartInfo& part)
{
    const TChain* chain = part.Chain;
    const std::int32_t count = chain ? chain->Count() : 0;
    std::vector<std::string> names;
    // Each name is kept once, in the order of first appearance and without its padding blanks. A
    // chain of HOH, HOH, SO4 is thus reported as 3 residues (HOH, SO4): the count is of residues,
    // the list of different names.
    for (std::int32_t r = 0; r < count; ++r) {
        std::string name;
        for (char c : chain->Residues(r)->ResidueName)
            if (c != ' ') name += c;
        bool seen = false;
        for (const std::string& n : names) seen = seen || n == name;
        if (!seen) names.push_back(std::move(name));
    }
    const std::string list = FirstNamesText(names);
    const std::string known = "an amino acid or nucleotide that colmark knows";
    if (count == 1) return "its only residue (" + list + ") is not " + known;
    return "none of its " + std::to_string(count) + " residues (" + list + ") is " + known;
}

}  // namespace

std::string FailureText(const TRunInfo& run, const TPartInfo& part, const TPartFailureInfo& failure)
{
    // A part with a structure of its own is judged by that one, any other by the run's. One of the
    // two must be set, since the reference is taken before the kind of failure is looked at.
    const TProtein& protein = part.Protein ? *part.Protein : *run.Protein;
    switch (failure.Kind) {
        case TFailureKind::NoStructure:
            return StructureFileProblem(protein);
        case TFailureKind::NoModel:
            return "no model " + std::to_string(part.ModelNumber) + " (" + ModelsText(protein) + ")";
        // This kind needs part.Model to be set: the model was found, and its chains are listed to
        // choose from.
        case TFailureKind::NoChain: {
            return "no chain '" + part.ChainId + "' in model " + std::to_string(part.Model->ModelNumber) +
                   " (chains: " + ChainsText(*part.Model) + ")";
        }
        case TFailureKind::NoRow: {
            std::string text = "no alignment row named '" + part.RowName + "'";
            // Without an alignment there is nothing to search for a similar name, so the hint
            // stays empty and the question is left out.
            const std::string hint = run.Alignment ? NearMissRowName(*run.Alignment, part.RowName) : "";
            if (!hint.empty()) text += " (did you mean '" + hint + "'?)";
            return text;
        }
        case TFailureKind::EmptyChain:
            return "chain " + ChainText(part.FoundChainId) +
                   " has no residue to align: " + ResiduesWithoutLetterText(part);
        case TFailureKind::EmptyRow:
            return "the alignment row '" + part.RowName + "' holds only gaps";
        case TFailureKind::Other:
            break;
    }
    // Reached for Other, whose reason is known only from the message recorded with the failure.
    return failure.Message;
}

void TDiagnosticsOutput::RunStarted(const TRunInfo& run)
{
    // PartFinished, PartFailed and RunFinished use this copy later. It holds pointers such as
    // Protein, so what they point to must outlive the last event.
    FRun = run;
    const std::string file = run.AlignmentFileName.empty()
                                 ? "the alignment (standard input)"
                                 : NamedFile("alignment file", run.AlignmentFileName);
    const TAlignmentTextNotes& notes = run.Alignment->LoadNotes;
    if (notes.NotAlignment())
        Warn(file + " " + TAlignmentTextNotes::NotAlignmentText +
             ": it is read as FASTA, and its rows may be wrong");
    if (notes.DroppedDots > 0)
        Warn(file + " has " + std::to_string(notes.DroppedDots) + " '.' characters in its rows (first in '" +
             notes.FirstRowWithDots +
             "'); they are left out, which moves the letters behind them to other columns. If '.' marks gaps "
             "(A2M, Pfam), write them as '-'");
    // Comparing the shortest row with the longest is enough: when these two agree, all rows have
    // one length.
    if (run.ShortestRow != run.LongestRow)
        Warn(file + " has rows of unequal length: '" + run.ShortestRowName + "' " +
             std::to_string(run.ShortestRow) + ", '" + run.LongestRowName + "' " +
             std::to_string(run.LongestRow) + " positions; is it aligned?");
}

void TDiagnosticsOutput::PartStarted(const TPartInfo&)
{
    // Both counters belong to one part. Left standing, residues of the part before would be
    // counted in this one's summary and could show up as shared numbers.
    FCodesOfNumber.clear();
    FInRowLetters = 0;
}

void TDiagnosticsOutput::ResiduePlaced(const TPartInfo&, const TPlacedResidue& residue)
{
    if (residue.RowLetter != '-') ++FInRowLetters;
}

void TDiagnosticsOutput::ResidueMarked(const TPartInfo&, const TPlacedResidue& residue)
{
    // The codes are kept as a set, so a number marked repeatedly with the same code still counts
    // as one code and raises no warning.
    FCodesOfNumber[residue.ResidueNumber].insert(residue.InsertionCode);
}

void TDiagnosticsOutput::PartFinished(const TPartInfo& part, const TPartSummary& summary)
{
    if (!part.RasMolCanSelect)
        Warn("part '" + part.Label + "': chain '" + part.FoundChainId +
             "' has a name of more than one character, which RasMol cannot select; the RasMol script leaves "
             "its residues out");
    if (!part.InRunStructure)
        Warn("part '" + part.Label + "' is in " + NamedFile("structure file", part.PdbFileName) +
             ", not in [check_task]'s: the RasMol script, which holds that one structure, leaves its "
             "residues out");
    const std::string label = part.Label;
    std::string where = "chain " + ChainText(part.FoundChainId);
    // The number is the configured one; -1 means that no model was asked for, and none is then
    // named.
    if (part.ModelNumber != -1) where += " model " + std::to_string(part.ModelNumber);
    std::string line = label + ": " + where;
    // The row is named only where it differs from the label, which already opens the line.
    if (part.RowName != part.Label) line += ", row " + part.RowName;
    // Residues under gaps of the row are no mismatches: the row has no letter there.
    line += ": " + std::to_string(summary.ChainResidues) + " residues, " + std::to_string(FInRowLetters) +
            " in row letters, " + std::to_string(summary.ChainResidues - FInRowLetters) +
            " under gaps of the row, " + std::to_string(summary.Identical) + " identical (" +
            Percent(summary.Identical, summary.ChainResidues) + ")";
    // Without an identical residue there is no first or last column to report.
    if (summary.Identical > 0)
        line += ", columns " + std::to_string(summary.FirstColumn) + "-" + std::to_string(summary.LastColumn);
    Inform(line);

    // Multiplying out avoids a division: 29 identical of 100 gives 2900 < 3000 and warns, 30 of
    // 100 does not. An empty chain is left out, as it has no share to judge. The share is of the
    // whole chain, so residues under gaps lower it too.
    if (summary.ChainResidues > 0 && 100.0 * summary.Identical < LowIdentityPercent * summary.ChainResidues)
        Warn(label + ": only " + Percent(summary.Identical, summary.ChainResidues) + " of " + where +
             " is identical to row '" + part.RowName + "'; the chain may be the wrong one");

    std::string shared;
    // Residues 52 and 52A give number 52 two codes and put it on the list; a number with one code
    // is unambiguous. The map is sorted, so the numbers come in ascending order.
    for (const auto& [number, codes] : FCodesOfNumber) {
        if (codes.size() < 2) continue;
        shared += shared.empty() ? "" : ", ";
        shared += std::to_string(number);
    }
    // In an mmCIF structure the script selects such residues by their atoms.
    const TProtein* protein = part.Protein ? part.Protein : FRun.Protein;
    const bool cif = protein && protein->Format == TStructureFormat::Cif;
    if (!shared.empty() && !cif)
        Warn(label + ": marked residues with insertion codes share the numbers " + shared +
             "; RasMol selects by number only, so those column sets select each of them");

    // The count covers the whole list, while the names shown stop after eight.
    if (!summary.ResiduesWithoutLetter.empty()) {
        Warn(label + ": " + std::to_string(summary.ResiduesWithoutLetter.size()) + " residue(s) of " + where +
             " are left out of its letters (name not in the residue table): " +
             FirstNamesText(summary.ResiduesWithoutLetter));
    }
}

void TDiagnosticsOutput::PartFailed(const TPartInfo& part, const TPartFailureInfo& failure)
{
    // ErrorIn receives the label separately, which is why FailureText leaves it out.
    FMessages.ErrorIn(part.Label, FailureText(FRun, part, failure));
}

// Both conditions are needed: a user who set union_name=align chose that name knowingly and gets
// no note.
void TDiagnosticsOutput::RunFinished()
{
    // Said once the script is written: a note, since RasMol up to 2.7.5 and Jmol take the name.
    if (!FRun.UnionNameConfigured && FRun.UnionName == DefaultUnionName)
        Inform(std::string("note: the union set has the default name '") + DefaultUnionName +
               "', which RasMol 2.7.6 takes for a command word: it rejects the script's lines that use it. "
               "For that RasMol set union_name=aligned (or another name) in [check_task]");
}
