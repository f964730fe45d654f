// Reading a PDB file into the structure tree.

#include "structure/uPDBErrors.h"
#include "structure/uPDBStructure.h"
#include "structure/uPdbLines.h"

#include "platform/FileIO.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr TErrorClass PdbError = RaiseAs<EPdbException>;

// The charge columns 79-80. Blanks only (or nothing) is no charge. The usual PDB form is a
// digit followed by its sign ("2+", "1-"); the signed form ("+2", "-1") is read as an integer.
std::int8_t ParseCharge(std::string_view Field, bool RaiseOnError)
{
    std::string text;
    for (char c : Field)
        if (c != ' ') text += c;
    if (text.empty()) return 0;
    std::int32_t value;
    if (text.size() == 2 && text[0] >= '0' && text[0] <= '9' && (text[1] == '+' || text[1] == '-'))
        value = text[1] == '-' ? -(text[0] - '0') : text[0] - '0';
    else
        value = ParseIntField(text, PdbError, RaiseOnError);
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) & 0xFFu));
}

}  // namespace

TAtom* TAtomList::AddAtom(std::string_view Line, bool RaiseOnError)
{
    auto atom = std::make_unique<TAtom>();
    atom->Owner = this;
    // Fields are read in this order so that of several malformed fields the first is reported.
    atom->Serial = ParseIntField(FieldOf(Line, 7, 11), PdbError, RaiseOnError);
    atom->AtomName = std::string(FieldOf(Line, 13, 16));
    atom->Element = std::string(AfterLastBlank(FieldOf(Line, 77, 78)));
    atom->X = ParseDigitsField(FieldOf(Line, 31, 38), PdbError, RaiseOnError);
    atom->Y = ParseDigitsField(FieldOf(Line, 39, 46), PdbError, RaiseOnError);
    atom->Z = ParseDigitsField(FieldOf(Line, 47, 54), PdbError, RaiseOnError);
    atom->Occupancy = ParseRealField(FieldOf(Line, 55, 60), 2, PdbError, RaiseOnError);
    atom->TempFactor = ParseRealField(FieldOf(Line, 61, 66), 2, PdbError, RaiseOnError);
    atom->AltLoc = ColumnOf(Line, 17);
    atom->Charge = ParseCharge(FieldOf(Line, 79, 80), RaiseOnError);
    return Add(std::move(atom));
}

void TProtein::Load()
{
    if (!FileExists(FileName)) return;
    CurrentModel = 1;
    {
        // The raw text goes as soon as it is split, so it and the tree never live together.
        const std::string text = ReadWholeFile(FileName);
        SplitLines(text);
    }
    ReadLines();
}

void TProtein::LoadFromText(std::string_view Text)
{
    CurrentModel = 1;
    SplitLines(Text);
    ReadLines();
}

void TProtein::SplitLines(std::string_view Text)
{
    Lines.clear();
    Text = Text.substr(0, Text.find('\0'));  // a NUL ends the text
    const std::size_t ends = static_cast<std::size_t>(std::count(Text.begin(), Text.end(), '\n'));
    Lines.reserve(ends > 0 ? ends + 1 : static_cast<std::size_t>(std::count(Text.begin(), Text.end(), '\r')) + 1);
    std::size_t i = 0;
    const std::size_t n = Text.size();
    while (i < n) {
        std::size_t j = i;
        while (j < n && Text[j] != '\n' && Text[j] != '\r') ++j;
        Lines.emplace_back(Text.substr(i, j - i));
        if (j < n) {  // CR, LF or CR LF
            const bool cr = Text[j] == '\r';
            ++j;
            if (cr && j < n && Text[j] == '\n') ++j;
        }
        i = j;
    }
}

void TProtein::ReadLines()
{
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        const std::string_view line = Lines[i];
        if (line.size() < 6) continue;
        const std::string_view record = line.substr(0, 6);
        if (record == "ATOM  ")
            ReadAtomRecord(line, static_cast<std::int32_t>(i));
        else if (record == "HETATM")
            ReadHetAtomRecord(line);
        else if (record == "MODEL ")
            CurrentModel = ParseIntField(FieldOf(line, 11, 14), PdbError, RaiseOnError);
        // "ENDMDL" and every other record change nothing.
    }
}

void TProtein::ReadAtomRecord(std::string_view Line, std::int32_t LineIndex)
{
    TModel* model = FindOrAddModel();
    TChain* chain = model->FindOrAddChain(ColumnOf(Line, 22));
    const std::string_view residueName = AfterLastBlank(FieldOf(Line, 18, 20));
    const std::int32_t residueNumber = ParseIntField(FieldOf(Line, 23, 26), PdbError, RaiseOnError);
    const char insertionCode = ColumnOf(Line, 27);
    TResidue* residue = chain->FindOrAddResidue(residueName, residueNumber, insertionCode);
    TAtom* atom = residue->AddAtom(Line, RaiseOnError);
    atom->LineIndex = LineIndex;
    atom->Protein = this;
}

void TProtein::ReadHetAtomRecord(std::string_view Line)
{
    FindOrAddModel()->HetAtoms->AddAtom(Line, RaiseOnError);
}
