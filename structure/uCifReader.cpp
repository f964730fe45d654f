#include "structure/uCifReader.h"

#include <cmath>
#include <cstdint>
#include <gemmi/cifdoc.hpp>
#include <gemmi/numb.hpp>
#include <limits>
#include <map>
#include <string>
#include <string_view>

#include "structure/uAtomFiling.h"
#include "structure/uCifDocument.h"
#include "structure/uCifValues.h"
#include "structure/uModifiedResidues.h"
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
std::string_view Unquoted(const std::string& value)
{
    if (value.empty() || cif::is_null(value)) return {};
    if (value[0] == '"' || value[0] == '\'') return std::string_view(value).substr(1, value.size() - 2);
    if (value[0] == ';' && value.size() > 2 && value[value.size() - 2] == '\n') {
        // A text field: between the opening ';' and the line end before the closing one.
        const bool crlf = value[value.size() - 3] == '\r';
        return std::string_view(value).substr(1, value.size() - (crlf ? 4 : 3));
    }
    return value;
}

// Whether a row is a HETATM record. Files without group_PDB (gemmi's own writer leaves it out)
// tell it by their entity: anything but a polymer is hetero, as in PDB files. Without entity
// either, the residue decides: a standard amino acid or nucleotide is an ATOM record.
class THeteroRule {
public:
    explicit THeteroRule(cif::Block& block)
    {
        for (cif::Table::Row row : block.find("_entity.", {"id", "type"}))
            FEntityTypes[cif::as_string(row[0])] = cif::as_string(row[1]);
    }

    bool Hetero(std::string_view group, std::string_view entity, std::string_view residueName)
    {
        if (!group.empty()) return group == "HETATM";
        // Rows of one entity stand together: the last answer is the usual one.
        if (!entity.empty() && entity == FLastEntity) return FLastHetero;
        if (!entity.empty()) {
            const auto type = FEntityTypes.find(std::string(entity));
            if (type != FEntityTypes.end()) {
                FLastEntity = entity;
                FLastHetero = type->second != "polymer";
                return FLastHetero;
            }
        }
        return !IsStandardResidueName(residueName);
    }

private:
    std::map<std::string, std::string> FEntityTypes;
    std::string FLastEntity;
    bool FLastHetero = false;
};

// A value of the _atom_site table that is not what its column holds: the row, the column's
// position in the table and what the value must be. ReadCifStructure names the tag and the line.
struct TMalformedValue {
    int Row;
    int Position;
    const char* Expected;
};

class TRowReader {
public:
    TRowReader(cif::Table::Row& row, bool raiseOnError) : FRow(row), FRaise(raiseOnError) {}

    // The value of the first present column of the two (second < 0: none), unquoted;
    // "" when both are missing or null. A view into the document.
    std::string_view Text(int first, int second = -1) const
    {
        if (FRow.has2(static_cast<std::size_t>(first)))
            return Unquoted(FRow[static_cast<std::size_t>(first)]);
        if (second >= 0 && FRow.has2(static_cast<std::size_t>(second)))
            return Unquoted(FRow[static_cast<std::size_t>(second)]);
        return {};
    }

    std::int32_t Int(int first, int second, std::int32_t missing) const
    {
        int column = FRow.has2(static_cast<std::size_t>(first)) ? first : second;
        if (column < 0 || !FRow.has2(static_cast<std::size_t>(column))) return missing;
        std::int32_t number = 0;
        if (!ParseCifInt32(FRow[static_cast<std::size_t>(column)], number)) {
            if (FRaise) Malformed(column, "a 32-bit integer");
            return 0;
        }
        return number;
    }

    double Real(int column, double missing) const
    {
        if (!FRow.has2(static_cast<std::size_t>(column))) return missing;
        const std::string& value = FRow[static_cast<std::size_t>(column)];
        const double number = cif::as_number(value);
        if (std::isnan(number)) {
            if (FRaise) Malformed(column, "a number");
            return 0;
        }
        return number;
    }

    // A coordinate as the PDB reader keeps it: thousandths of an angstrom.
    std::int32_t Coordinate(int column) const
    {
        const double value = std::round(Real(column, 0) * 1000.0);
        if (!(std::fabs(value) <= std::numeric_limits<std::int32_t>::max())) {
            if (FRaise) Malformed(column, "a coordinate within 2147483.647 of 0");
            return 0;
        }
        return static_cast<std::int32_t>(value);
    }

private:
    [[noreturn]] [[gnu::cold]] void Malformed(int column, const char* expected) const
    {
        throw TMalformedValue{FRow.row_index, FRow.tab.positions.at(static_cast<std::size_t>(column)),
                              expected};
    }

    cif::Table::Row& FRow;
    bool FRaise;
};

// The atom name in the PDB columns 13-16: a name of up to three characters whose element has
// one letter starts in column 14.
std::string PdbAtomName(std::string_view name, std::string_view element)
{
    std::string pdbName;
    if (name.size() < 4 && element.size() == 1) pdbName = " ";
    pdbName += name;
    if (pdbName.size() < 4) pdbName.resize(4, ' ');
    return pdbName;
}

void ReadAtoms(cif::Table& table, THeteroRule& heteroRule, TProtein& protein)
{
    for (cif::Table::Row row : table) {
        const TRowReader read(row, protein.RaiseOnError);
        protein.CurrentModel = read.Int(kModel, -1, 1);
        TModel* model = protein.FindOrAddModel();
        const std::string_view residueName = read.Text(kAuthComp, kLabelComp);
        const bool hetero = heteroRule.Hetero(read.Text(kGroup), read.Text(kEntity), residueName);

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
            if (residue->LabelChainName.empty()) residue->LabelChainName = read.Text(kLabelAsym, kAuthAsym);
            atom->Owner = residue;
            atom->Protein = &protein;
            residue->Add(std::move(atom));
        } else {
            atom->Owner = model->HetAtoms;
            model->HetAtoms->Add(std::move(atom));
        }
    }
}

// The line of a value of the table (1-based): the row and the value's position in the loop, or
// the tag-value pair's item. Called on a failure only: the values keep no place in the text.
std::int64_t LineOfValue(std::string_view text, const cif::Table& table, int row, int position)
{
    if (!table.loop_item) return table.bloc.items.at(static_cast<std::size_t>(position)).line_number;
    // The loop_ keyword, its tags, then the values row by row.
    const std::size_t tags = table.loop_item->loop.tags.size();
    return LineOfCifToken(
        text, table.loop_item->line_number,
        1 + tags + static_cast<std::size_t>(row) * tags + static_cast<std::size_t>(position));
}

// The _atom_site tag of a value's position in the table.
[[gnu::cold]] const std::string& TagAt(const cif::Table& table, int position)
{
    if (table.loop_item) return table.loop_item->loop.tags.at(static_cast<std::size_t>(position));
    return table.bloc.items.at(static_cast<std::size_t>(position)).pair[0];
}

// A block with an _atom_site table (a loop or tag-value pairs) that lacks a coordinate column:
// raises, naming the column, rather than reading the file as one without atoms.
[[gnu::cold]] [[gnu::noinline]] void RaiseForMissingCoordinates(const cif::Block& block)
{
    for (const cif::Item& item : block.items) {
        const bool loop = item.type == cif::ItemType::Loop && !item.loop.tags.empty() &&
                          gemmi::istarts_with(item.loop.tags[0], "_atom_site.");
        const bool pair =
            item.type == cif::ItemType::Pair && gemmi::istarts_with(item.pair[0], "_atom_site.");
        if (!loop && !pair) continue;
        for (const char* column : {"Cartn_x", "Cartn_y", "Cartn_z"}) {
            const std::string tag = std::string("_atom_site.") + column;
            if (loop ? item.loop.find_tag(tag) >= 0 : block.find_pair_item(tag) != nullptr) continue;
            EPdbException error("the _atom_site table has no " + tag + " column");
            error.LineNumber = item.line_number;
            throw error;
        }
        return;
    }
}

// The malformed value as the reader's error, with its tag, text and line. Apart from
// ReadCifStructure, so the parsing there stays as lean as the compiler can make it.
[[noreturn]] [[gnu::cold]] [[gnu::noinline]] void RaiseMalformed(std::string_view text, cif::Table& table,
                                                                 const TMalformedValue& malformed)
{
    const cif::Table::Row row = table[static_cast<std::size_t>(malformed.Row)];
    const std::string& value = row.value_at(malformed.Position);
    EPdbException error(TagAt(table, malformed.Position) + " '" + cif::as_string(value) + "' is not " +
                        malformed.Expected);
    error.LineNumber = LineOfValue(text, table, malformed.Row, malformed.Position);
    throw error;
}

}  // namespace

void ReadCifStructure(std::string_view text, TProtein& protein)
{
    cif::Document document = ReadCifDocument(text, protein.FileName);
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
    if (!table.ok()) {
        RaiseForMissingCoordinates(block);
        return;  // no atoms
    }
    THeteroRule heteroRule(block);
    try {
        ReadAtoms(table, heteroRule, protein);
    } catch (const TMalformedValue& malformed) {
        RaiseMalformed(text, table, malformed);
    }
}
