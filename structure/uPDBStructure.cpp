#include "structure/uPDBStructure.h"

#include "structure/uAANames.h"
#include "structure/uPdbLines.h"

#include <functional>

namespace {

// Chains up to this length are searched by the backward scan alone; longer ones use the index.
constexpr std::int32_t ResidueScanLimit = 32;

}  // namespace

// ---- TAtomList

const char* TAtomList::ClassName() const
{
    return "TAtomList";
}

TAtom* TAtomList::Atoms(std::int32_t Index) const
{
    return static_cast<TAtom*>(Items(Index));
}

TAtom* TAtomList::Add(std::unique_ptr<TAtom> Atom)
{
    return static_cast<TAtom*>(TContainer::Add(std::move(Atom)));
}

std::int32_t TAtomList::CapacityFor() const
{
    return GrowthCapacity(Count(), {16, 256}, 256);
}

// ---- TResidue

const char* TResidue::ClassName() const
{
    return "TResidue";
}

char TResidue::OneLetterCode() const
{
    return NameIndex >= 0 && NameIndex <= 29 ? ResidueLetters[static_cast<std::size_t>(NameIndex)] : '-';
}

std::int32_t TResidue::CapacityFor() const
{
    return Count() + 16;
}

// ---- TChain

const char* TChain::ClassName() const
{
    return "TChain";
}

TResidue* TChain::Residues(std::int32_t Index) const
{
    return static_cast<TResidue*>(Items(Index));
}

TResidue* TChain::Add(std::unique_ptr<TResidue> Residue)
{
    return static_cast<TResidue*>(TContainer::Add(std::move(Residue)));
}

std::int32_t TChain::CapacityFor() const
{
    return GrowthCapacity(Count(), {64, 128}, 128);
}

std::size_t TChain::TKeyHash::operator()(const std::tuple<std::string, std::int32_t, char>& Key) const noexcept
{
    std::size_t h = std::hash<std::string>()(std::get<0>(Key));
    h = h * 31 + std::hash<std::int32_t>()(std::get<1>(Key));
    return h * 31 + static_cast<unsigned char>(std::get<2>(Key));
}

TResidue* TChain::FindOrAddResidue(std::string_view ResidueName, std::int32_t ResidueNumber, char InsertionCode)
{
    auto matches = [&](const TResidue* r) {
        return r->ResidueNumber == ResidueNumber && r->InsertionCode == InsertionCode &&
               r->ResidueName == ResidueName;
    };
    const std::int32_t count = Count();
    if (count <= ResidueScanLimit) {
        for (std::int32_t i = count - 1; i >= 0; --i)
            if (matches(Residues(i))) return Residues(i);
    } else {
        // Records of one residue stand together: the last residue is the usual answer.
        if (matches(Residues(count - 1))) return Residues(count - 1);
        // The scan runs backwards, so of equal keys the later residue wins: overwrite.
        for (; FIndexedCount < count; ++FIndexedCount) {
            TResidue* r = Residues(FIndexedCount);
            FResidueIndex[{r->ResidueName, r->ResidueNumber, r->InsertionCode}] = r;
        }
        auto found = FResidueIndex.find({std::string(ResidueName), ResidueNumber, InsertionCode});
        if (found != FResidueIndex.end()) return found->second;
    }
    auto residue = std::make_unique<TResidue>();
    residue->Chain = this;
    residue->ResidueName = std::string(ResidueName);
    residue->ResidueNumber = ResidueNumber;
    residue->InsertionCode = InsertionCode;
    residue->NameIndex = ResidueIndexOfName(ResidueName);
    TResidue* added = Add(std::move(residue));
    added->IndexInChain = Count() - 1;
    return added;
}

// ---- TModel

TModel::TModel() : HetAtoms(new TAtomList)
{
    HetAtoms->Model = this;
}

TModel::~TModel()
{
    DestroyChildren();  // the chains first, then the hetero atoms
    delete HetAtoms;
}

const char* TModel::ClassName() const
{
    return "TModel";
}

TChain* TModel::Chains(std::int32_t Index) const
{
    return static_cast<TChain*>(Items(Index));
}

TChain* TModel::Add(std::unique_ptr<TChain> Chain)
{
    return static_cast<TChain*>(TContainer::Add(std::move(Chain)));
}

std::int32_t TModel::CapacityFor() const
{
    return GrowthCapacity(Count(), {1, 2, 4, 8, 16}, 16);
}

std::int32_t TModel::IndexOfChain(char Letter) const
{
    const char letter = Letter >= 'a' && Letter <= 'z' ? static_cast<char>(Letter - 'a' + 'A') : Letter;
    const bool letterIsBlank = letter == ' ' || letter == '-';
    for (std::int32_t i = 0; i < Count(); ++i) {
        const char id = Chains(i)->ChainID;
        if (id == letter || (letterIsBlank && (id == ' ' || id == '-'))) return i;
    }
    return -1;
}

TChain* TModel::ChainByLetter(char Letter) const
{
    const std::int32_t i = IndexOfChain(Letter);
    return i < 0 ? nullptr : Chains(i);
}

TChain* TModel::FindOrAddChain(char ChainID)
{
    for (std::int32_t i = Count() - 1; i >= 0; --i)
        if (Chains(i)->ChainID == ChainID) return Chains(i);
    auto chain = std::make_unique<TChain>();
    chain->Model = this;
    chain->ChainID = ChainID;
    return Add(std::move(chain));
}

void TModel::WriteHead(TTextLines& Lines) const
{
    std::string line = BlankLine();
    PutLeft(line, 1, 6, "MODEL");
    PutRight(line, 11, 14, std::to_string(ModelNumber));
    Lines.push_back(std::move(line));
}

void TModel::WriteTail(TTextLines& Lines) const
{
    for (std::int32_t i = 0; i < HetAtoms->Count(); ++i) HetAtoms->Atoms(i)->WriteHead(Lines);
    Lines.push_back("ENDMDL");
}

// ---- TAtom

const char* TAtom::ClassName() const
{
    return "TAtom";
}

void TAtom::WriteHead(TTextLines& Lines) const
{
    Lines.push_back(AtomLine());
}

std::string TAtom::AtomLine() const
{
    // Atom records are not reproduced in the text output.
    return "STOREATOMINFO symbol must be difined to save PDB info to file";
}

// ---- TProtein

TProtein::TProtein(std::string FileName) : FileName(std::move(FileName)) {}

const char* TProtein::ClassName() const
{
    return "TProtein";
}

TModel* TProtein::Models(std::int32_t Index) const
{
    return static_cast<TModel*>(Items(Index));
}

TModel* TProtein::Add(std::unique_ptr<TModel> Model)
{
    return static_cast<TModel*>(TContainer::Add(std::move(Model)));
}

std::int32_t TProtein::CapacityFor() const
{
    return GrowthCapacity(Count(), {1, 5, 10, 20, 60}, 60);
}

std::int32_t TProtein::IndexOfModel(std::int32_t Number) const
{
    for (std::int32_t i = 0; i < Count(); ++i)
        if (Models(i)->ModelNumber == Number) return i;
    return -1;
}

TModel* TProtein::ModelByNumber(std::int32_t Number) const
{
    const std::int32_t i = IndexOfModel(Number);
    return i < 0 ? nullptr : Models(i);
}

TModel* TProtein::FindOrAddModel()
{
    if (Count() > 0 && Models(Count() - 1)->ModelNumber == CurrentModel) return Models(Count() - 1);
    if (TModel* model = ModelByNumber(CurrentModel)) return model;
    auto model = std::make_unique<TModel>();
    model->Protein = this;
    model->ModelNumber = CurrentModel;
    return Add(std::move(model));
}
