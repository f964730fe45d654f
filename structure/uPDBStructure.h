#pragma once

// The structure tree of one PDB file: protein, models, chains, residues, atoms.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "structure/uPDBBasics.h"
#include "structure/uShortText.h"
#include "structure/uTextLineList.h"

class TProtein;
class TModel;
class TChain;
class TResidue;
class TAtom;

// A number that has not been set.
constexpr std::int32_t NotSetNumber = -2147483647;

// The atom fields that the check never uses: serial number, occupancy, temperature factor and
// charge. How a reader treats a malformed one, and the first one it met.
struct TUnusedFieldReading {
    bool ReadAsZero = false;      // read a malformed one as 0 instead of raising
    std::int32_t LineIndex = -1;  // the line being read, kept up to date by the reader
    std::int32_t Count = 0;       // malformed fields read as 0
    // The first malformed one met (read as 0, or the one that raised): field name, text, line.
    std::string Field;
    std::string Text;
    std::int32_t FieldLineIndex = -1;
};

// Atoms in file order: a residue's atoms, or a model's hetero atoms.
class TAtomList : public TContainer {
public:
    const char* ClassName() const override;
    TAtom* Atoms(std::int32_t index) const;
    // A list holds atoms only.
    TAtom* Add(std::unique_ptr<TAtom> atom);
    // Reads the atom fields of an ATOM or HETATM line, appends the atom and returns it.
    // A malformed field raises and appends nothing. With unused, a malformed field that the check
    // never uses is noted there and read as 0 when unused->ReadAsZero.
    TAtom* AddAtom(std::string_view line, bool raiseOnError, TUnusedFieldReading* unused = nullptr);

    TModel* Model = nullptr;  // owner when the list is a model's HetAtoms

protected:
    std::int32_t CapacityFor() const override;
};

class TResidue : public TAtomList {
public:
    const char* ClassName() const override;
    // The table letter of NameIndex; for a name outside the table the letter of a modified
    // amino acid (ModifiedLetter), else '-'.
    char OneLetterCode() const;

    std::int8_t NameIndex = -1;
    char ModifiedLetter = 0;  // upper-case letter of a modified amino acid (MSE: 'M'); 0: none
    std::string ResidueName = "---";
    TChain* Chain = nullptr;
    std::int32_t IndexInChain = -1;
    std::int32_t ResidueNumber = 0;
    char InsertionCode = ' ';
    // mmCIF only: the chain as the label fields name it (label_asym_id, else auth_asym_id), which
    // is how RasMol names the chain of an mmCIF file; empty for PDB.
    std::string LabelChainName;

protected:
    std::int32_t CapacityFor() const override;
};

class TChain : public TContainer {
public:
    const char* ClassName() const override;
    TResidue* Residues(std::int32_t index) const;
    // A chain holds residues only.
    TResidue* Add(std::unique_ptr<TResidue> residue);
    // The residue with these three values (names compared exactly), appended when there is none.
    // A new residue gets its name's table index, or its letter when the name is a modified
    // amino acid.
    TResidue* FindOrAddResidue(std::string_view residueName, std::int32_t residueNumber, char insertionCode);

    TModel* Model = nullptr;
    // The one-character identifier; '\0' for a chain whose name is not one character long.
    char ChainID = ' ';
    // The identifier as the file writes it: PDB's one character, or mmCIF's whole name ("AA").
    std::string ChainName = " ";

protected:
    std::int32_t CapacityFor() const override;

private:
    // Long chains keep their residues by a packed key (number, insertion code, first three
    // name characters), so a new residue costs no scan of the whole chain. Every hit is checked
    // against the full key; the scan decides whenever the packed key is not exact.
    // A residue's key fields are set once, at its creation.
    // An open-addressing table (linear probing, power-of-two size, at most half full): one
    // allocation per growth instead of one node per residue. An empty slot has no residue.
    struct TResidueSlot {
        std::uint64_t Key = 0;
        TResidue* Residue = nullptr;
    };
    void IndexResidue(std::uint64_t key, TResidue* residue);
    TResidue* IndexedResidue(std::uint64_t key) const;  // nullptr when none
    std::vector<TResidueSlot> FResidueIndex;
    std::size_t FIndexedKeys = 0;
    std::int32_t FIndexedCount = 0;
};

class TModel : public TContainer {
public:
    TModel();
    ~TModel() override;
    const char* ClassName() const override;
    TChain* Chains(std::int32_t index) const;
    // A model holds chains only.
    TChain* Add(std::unique_ptr<TChain> chain);
    // First chain whose identifier is letter as written; when there is none, first chain
    // matching letter upper-cased. A blank and '-' match each other. -1 when none.
    std::int32_t IndexOfChain(char letter) const;
    TChain* ChainByLetter(char letter) const;  // nullptr = none
    // The chain with exactly this identifier, appended when there is none.
    TChain* FindOrAddChain(char chainId);
    // The chain with exactly this name (any length), appended when there is none.
    TChain* FindOrAddChainNamed(std::string_view chainName);
    // First chain whose whole name is exactly name (case kept); nullptr = none.
    TChain* ChainByName(std::string_view name) const;

    void WriteHead(TTextLines& lines) const override;
    void WriteTail(TTextLines& lines) const override;

    TProtein* Protein = nullptr;
    std::int32_t ModelNumber = NotSetNumber;
    TAtomList* HetAtoms;  // owned

protected:
    std::int32_t CapacityFor() const override;

private:
    // Models with many chains (large assemblies in mmCIF) find a chain through an index instead
    // of a scan. Chains are indexed in order, so of equal identifiers the later one wins, as in
    // the backward scan. A chain's identifier and name are set once, at its creation.
    struct TChainIndex;
    TChainIndex* IndexedChains();  // nullptr while the scan is quicker
    std::unique_ptr<TChainIndex> FChainIndex;
};

class TAtom : public TContainer {
public:
    // Atoms are by far the most numerous nodes; they come from a free list of atom slots.
    static void* operator new(std::size_t size);
    static void operator delete(void* atom, std::size_t size) noexcept;

    const char* ClassName() const override;
    void WriteHead(TTextLines& lines) const override;
    std::string AtomLine() const;

    // Fields ordered so that the small ones pack without padding: one atom per record adds up.
    TContainer* Owner = nullptr;
    std::int32_t Serial = -1;
    char AltLoc = ' ';
    std::int8_t Charge = -128;
    // Columns 77-78 and 13-16 of the record: held inline, as the atoms are many.
    TShortText<4> Element = "--";
    TShortText<4> AtomName = "----";
    std::int32_t X = NotSetNumber;
    std::int32_t Y = NotSetNumber;
    std::int32_t Z = NotSetNumber;
    float Occupancy = -1.0f;
    float TempFactor = -100.0f;
    std::int32_t LineIndex = 0;
    TProtein* Protein = nullptr;
};

// The text format a structure was read from, found from the file's content.
enum class TStructureFormat { Pdb, Cif };

class TProtein : public TContainer {
public:
    explicit TProtein(std::string fileName);
    const char* ClassName() const override;

    // Reads FileName into the tree; a missing file leaves the protein as it is. The file may
    // be PDB or mmCIF, either of them gzip-compressed.
    void Load();
    // Reads the text of a file (as Load does after reading it) into Lines and the tree.
    void LoadFromText(std::string_view text);

    TModel* Models(std::int32_t index) const;
    // A protein holds models only.
    TModel* Add(std::unique_ptr<TModel> model);
    std::int32_t IndexOfModel(std::int32_t number) const;  // -1 when none
    TModel* ModelByNumber(std::int32_t number) const;      // nullptr when none
    // The model for CurrentModel, appended when there is none.
    TModel* FindOrAddModel();

    std::string FileName;
    TStructureFormat Format = TStructureFormat::Pdb;  // set by Load
    std::int32_t CurrentModel = 0;
    bool RaiseOnError = true;
    // Malformed serial numbers, occupancies, temperature factors and charges: set ReadAsZero
    // before loading to read them as 0; the rest tells what the last load met.
    TUnusedFieldReading UnusedFields;
    TTextLineList Lines;  // the file's lines as last read by Load (PDB only; mmCIF leaves none)

protected:
    std::int32_t CapacityFor() const override;

private:
    // Text is the whole file: its format, then its atoms. The lines borrow Text when keeper
    // holds it alive, else they are copied.
    void ReadWholeText(std::string_view text, std::shared_ptr<const void> keeper);
    void ReadLines();
    void ReadLinesFrom(std::size_t& index);  // Index: the line being read, also when this raises
    void ReadModelRecord(std::string_view line);
    void ReadAtomRecord(std::string_view line, std::int32_t lineIndex);
    void ReadHetAtomRecord(std::string_view line, std::int32_t lineIndex);
    // Files with many models find a model by number through this index: the first model of
    // each number among the first FIndexedModels; the models added since are scanned.
    std::unordered_map<std::int32_t, std::int32_t> FModelIndex;
    std::int32_t FIndexedModels = 0;
    std::string FLastHetName;  // the residue name of the last HETATM record
    bool FLastHetNameInChain = false;
};
