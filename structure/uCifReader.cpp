#include "structure/uCifReader.h"

#include <cmath>
#include <cstdint>
#include <gemmi/cif.hpp>
#include <gemmi/numb.hpp>
#include <gemmi/resinfo.hpp>
#include <limits>
#include <map>
#include <string>
#include <string_view>

#include "structure/uAtomFiling.h"
#include "structure/uPDBErrors.h"
#include "structure/uPDBStructure.h"

namespace cif = gemmi::cif;

namespace {

// Columns of _atom_site: the author fields win over the label fields. Only the coordinates are
// required (gemmi's lookup needs its first column to be present).
enum {
    kX,
    kY,
    kZ,
    kGroup,
    kId,
    kSymbol,
    kAuthAtom,
    kLabelAtom,
    kAltId,
    kAuthComp,
    kLabelComp,
    kAuthAsym,
    kLabelAsym,
    kAuthSeq,
    kLabelSeq,
    kInsCode,
    kOccupancy,
    kBIso,
    kCharge,
    kModel,
    kEntity
};

// A value without its quotes, as a view into the document (cif::as_string without the copy).
std::string_view Unquoted(const std::string& Value)
{
    if (Value.empty() || cif::is_null(Value)) return {};
    if (Value[0] == '"' || Value[0] == '\'') return std::string_view(Value).substr(1, Value.size() - 2);
    if (Value[0] == ';' && Value.size() > 2 && Value[Value.size() - 2] == '\n') {
        // A text field: between the opening ';' and the line end before the closing one.
        const bool crlf = Value[Value.size() - 3] == '\r';
        return std::string_view(Value).substr(1, Value.size() - (crlf ? 4 : 3));
    }
    return Value;
}

// Whether a row is a HETATM record. Files without group_PDB (gemmi's own writer leaves it out)
// tell it by their entity: anything but a polymer is hetero, as in PDB files. Without entity
// either, the residue decides: a standard amino acid or nucleotide is an ATOM record.
class THeteroRule {
public:
    explicit THeteroRule(cif::Block& Block)
    {
        for (cif::Table::Row row : Block.find("_entity.", {"id", "type"}))
            FEntityTypes[cif::as_string(row[0])] = cif::as_string(row[1]);
    }

    bool Hetero(std::string_view Group, std::string_view Entity, std::string_view ResidueName)
    {
        if (!Group.empty()) return Group == "HETATM";
        // Rows of one entity stand together: the last answer is the usual one.
        if (!Entity.empty() && Entity == FLastEntity) return FLastHetero;
        if (!Entity.empty()) {
            const auto type = FEntityTypes.find(std::string(Entity));
            if (type != FEntityTypes.end()) {
                FLastEntity = Entity;
                FLastHetero = type->second != "polymer";
                return FLastHetero;
            }
        }
        return !gemmi::find_tabulated_residue(std::string(ResidueName)).is_standard();
    }

private:
    std::map<std::string, std::string> FEntityTypes;
    std::string FLastEntity;
    bool FLastHetero = false;
};

class TRowReader {
public:
    TRowReader(cif::Table::Row& Row, bool RaiseOnError) : FRow(Row), FRaise(RaiseOnError) {}

    // The value of the first present column of the two (Second < 0: none), unquoted;
    // "" when both are missing or null. A view into the document.
    std::string_view Text(int First, int Second = -1) const
    {
        if (FRow.has2(static_cast<std::size_t>(First)))
            return Unquoted(FRow[static_cast<std::size_t>(First)]);
        if (Second >= 0 && FRow.has2(static_cast<std::size_t>(Second)))
            return Unquoted(FRow[static_cast<std::size_t>(Second)]);
        return {};
    }

    std::int32_t Int(int First, int Second, std::int32_t Missing) const
    {
        int column = FRow.has2(static_cast<std::size_t>(First)) ? First : Second;
        if (column < 0 || !FRow.has2(static_cast<std::size_t>(column))) return Missing;
        const std::string& value = FRow[static_cast<std::size_t>(column)];
        try {
            return cif::as_int(value);
        } catch (const std::exception&) {
            if (FRaise) throw EPdbException(cif::as_string(value) + " is not a valid value");
            return 0;
        }
    }

    double Real(int Column, double Missing) const
    {
        if (!FRow.has2(static_cast<std::size_t>(Column))) return Missing;
        const std::string& value = FRow[static_cast<std::size_t>(Column)];
        const double number = cif::as_number(value);
        if (std::isnan(number)) {
            if (FRaise) throw EPdbException(cif::as_string(value) + " is not a valid real value");
            return 0;
        }
        return number;
    }

    // A coordinate as the PDB reader keeps it: thousandths of an angstrom.
    std::int32_t Coordinate(int Column) const
    {
        const double value = std::round(Real(Column, 0) * 1000.0);
        if (!(std::fabs(value) <= std::numeric_limits<std::int32_t>::max())) {
            if (FRaise) throw EPdbException(std::string(Text(Column)) + " is not a valid value");
            return 0;
        }
        return static_cast<std::int32_t>(value);
    }

private:
    cif::Table::Row& FRow;
    bool FRaise;
};

// The atom name in the PDB columns 13-16: a name of up to three characters whose element has
// one letter starts in column 14.
std::string PdbAtomName(std::string_view Name, std::string_view Element)
{
    std::string name;
    if (Name.size() < 4 && Element.size() == 1) name = " ";
    name += Name;
    if (name.size() < 4) name.resize(4, ' ');
    return name;
}

void ReadAtoms(cif::Table& Table, THeteroRule& HeteroRule, TProtein& Protein)
{
    for (cif::Table::Row row : Table) {
        const TRowReader read(row, Protein.RaiseOnError);
        Protein.CurrentModel = read.Int(kModel, -1, 1);
        TModel* model = Protein.FindOrAddModel();
        const std::string_view residueName = read.Text(kAuthComp, kLabelComp);
        const bool hetero = HeteroRule.Hetero(read.Text(kGroup), read.Text(kEntity), residueName);

        auto atom = std::make_unique<TAtom>();
        atom->Serial = read.Int(kId, -1, 0);
        atom->Element = read.Text(kSymbol);
        atom->AtomName = PdbAtomName(read.Text(kAuthAtom, kLabelAtom), atom->Element);
        atom->X = read.Coordinate(kX);
        atom->Y = read.Coordinate(kY);
        atom->Z = read.Coordinate(kZ);
        atom->Occupancy = static_cast<float>(read.Real(kOccupancy, 0));
        atom->TempFactor = static_cast<float>(read.Real(kBIso, 0));
        const std::string_view altLoc = read.Text(kAltId);
        atom->AltLoc = altLoc.empty() ? ' ' : altLoc[0];
        atom->Charge = static_cast<std::int8_t>(read.Int(kCharge, -1, 0));
        atom->LineIndex = -1;  // mmCIF keeps no lines

        if (FiledIntoChain(hetero, residueName)) {
            std::string_view chainName = read.Text(kAuthAsym, kLabelAsym);
            if (chainName.empty()) chainName = " ";
            TChain* chain = model->FindOrAddChainNamed(chainName);
            const std::int32_t number = read.Int(kAuthSeq, kLabelSeq, 0);
            const std::string_view insertion = read.Text(kInsCode);
            TResidue* residue =
                chain->FindOrAddResidue(residueName, number, insertion.empty() ? ' ' : insertion[0]);
            atom->Owner = residue;
            atom->Protein = &Protein;
            residue->Add(std::move(atom));
        } else {
            atom->Owner = model->HetAtoms;
            model->HetAtoms->Add(std::move(atom));
        }
    }
}

}  // namespace

void ReadCifStructure(std::string_view Text, TProtein& Protein)
{
    cif::Document document;
    try {
        document = cif::read_memory(Text.data(), Text.size(), Protein.FileName.c_str());
    } catch (const std::exception& e) {
        throw EPdbException(e.what());
    }
    if (document.blocks.empty()) return;
    cif::Block& block = document.blocks[0];
    cif::Table table = block.find("_atom_site.", {"Cartn_x",
                                                  "Cartn_y",
                                                  "Cartn_z",
                                                  "?group_PDB",
                                                  "?id",
                                                  "?type_symbol",
                                                  "?auth_atom_id",
                                                  "?label_atom_id",
                                                  "?label_alt_id",
                                                  "?auth_comp_id",
                                                  "?label_comp_id",
                                                  "?auth_asym_id",
                                                  "?label_asym_id",
                                                  "?auth_seq_id",
                                                  "?label_seq_id",
                                                  "?pdbx_PDB_ins_code",
                                                  "?occupancy",
                                                  "?B_iso_or_equiv",
                                                  "?pdbx_formal_charge",
                                                  "?pdbx_PDB_model_num",
                                                  "?label_entity_id"});
    if (!table.ok()) return;  // no atoms
    THeteroRule heteroRule(block);
    ReadAtoms(table, heteroRule, Protein);
}
