#include "structure/uPDBStructure.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <new>

#include "platform/Ascii.h"
#include "structure/uAANames.h"
#include "structure/uModifiedResidues.h"
#include "structure/uPdbLines.h"

namespace {

// Chains up to this length are searched by the backward scan alone; longer ones use the index.
constexpr std::int32_t ResidueScanLimit = 32;
// So are models with up to this many chains, and proteins with up to this many models.
constexpr std::int32_t ChainScanLimit = 32;
constexpr std::int32_t ModelScanLimit = 32;

}  // namespace

// ---- TAtomList

const char* TAtomList::ClassName() const
{
    return "TAtomList";
}

TAtom* TAtomList::Atoms(std::int32_t index) const
{
    // The cast is unchecked: it relies on the list holding atoms alone, which the typed Add below
    // ensures. Items has already raised for an index out of bounds.
    return static_cast<TAtom*>(Items(index));
}

TAtom* TAtomList::Add(std::unique_ptr<TAtom> atom)
{
    return static_cast<TAtom*>(TContainer::Add(std::move(atom)));
}

std::int32_t TAtomList::CapacityFor() const
{
    // Count() already includes the new atom here: the 1st gives 16, the 17th gives 256 and the
    // 257th gives 257 + 256 = 513.
    return GrowthCapacity(Count(), {16, 256}, 256);
}

// ---- TResidue

const char* TResidue::ClassName() const
{
    return "TResidue";
}

char TResidue::OneLetterCode() const
{
    if (NameIndex >= 0 && static_cast<std::size_t>(NameIndex) < ResidueLetters.size())
        return ResidueLetters[static_cast<std::size_t>(NameIndex)];
    return ModifiedLetter != 0 ? ModifiedLetter : '-';
}

std::int32_t TResidue::CapacityFor() const
{
    // The 1st atom gives 17 and the 18th gives 34.
    return Count() + 16;
}

// ---- TChain

const char* TChain::ClassName() const
{
    return "TChain";
}

TResidue* TChain::Residues(std::int32_t index) const
{
    return static_cast<TResidue*>(Items(index));
}

TResidue* TChain::Add(std::unique_ptr<TResidue> residue)
{
    return static_cast<TResidue*>(TContainer::Add(std::move(residue)));
}

std::int32_t TChain::CapacityFor() const
{
    return GrowthCapacity(Count(), {64, 128}, 128);
}

namespace {

// Packs number (32 bits), insertion code (8) and three name characters (24) into one integer. GLY
// 10 with a blank code gives 0x0000000A20474C59. Shorter names are filled with zeros and longer
// ones cut, so ALA and ALAX share a key and a hit still has to be compared.
std::uint64_t ResidueKey(std::string_view name, std::int32_t number, char insertionCode)
{
    // Going through uint32_t keeps a negative number within its 32 bits.
    std::uint64_t key = static_cast<std::uint32_t>(number);
    key = key << 8 | static_cast<unsigned char>(insertionCode);
    for (std::size_t i = 0; i < 3; ++i)
        key = key << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
    return key;
}

}  // namespace

namespace {

std::size_t SlotOf(std::uint64_t key, std::size_t mask)
{
    // The low bits of the product depend only on the low bits of the key, which hold name and
    // insertion code. Folding the high half down brings in the residue number; without it, all
    // residues of one name and code would start at the same slot.
    const std::uint64_t h = key * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h ^ (h >> 32)) & mask;
}

}  // namespace

// Open addressing with linear probing. The size is a power of two, so that size - 1 works as the
// mask, and at most half the slots are filled, so that a probe always meets an empty one.
void TChain::IndexResidue(std::uint64_t key, TResidue* residue)
{
    // 64 slots take 32 keys; the call after that doubles the table to 128. The new table is
    // allocated before the swap, so a failed allocation leaves the index as it was.
    if ((FIndexedKeys + 1) * 2 > FResidueIndex.size()) {
        std::vector<TResidueSlot> old(std::max<std::size_t>(64, FResidueIndex.size() * 2));
        old.swap(FResidueIndex);
        FIndexedKeys = 0;
        // These nested calls cannot grow the table again: the old keys fill at most a quarter of
        // the new one.
        for (const TResidueSlot& slot : old)
            if (slot.Residue) IndexResidue(slot.Key, slot.Residue);
    }
    const std::size_t mask = FResidueIndex.size() - 1;
    for (std::size_t i = SlotOf(key, mask);; i = (i + 1) & mask) {
        TResidueSlot& slot = FResidueIndex[i];
        if (!slot.Residue) {
            slot = {key, residue};
            ++FIndexedKeys;
            return;
        }
        // An equal key replaces the residue and leaves the key count alone.
        if (slot.Key == key) {
            slot.Residue = residue;
            return;
        }
    }
}

TResidue* TChain::IndexedResidue(std::uint64_t key) const
{
    // An empty table has no valid mask: size - 1 would wrap around.
    if (FResidueIndex.empty()) return nullptr;
    const std::size_t mask = FResidueIndex.size() - 1;
    for (std::size_t i = SlotOf(key, mask);; i = (i + 1) & mask) {
        const TResidueSlot& slot = FResidueIndex[i];
        if (!slot.Residue) return nullptr;
        if (slot.Key == key) return slot.Residue;
    }
}

// Returns the residue with exactly this name, number and insertion code, or appends a new one. The
// chain keeps ownership either way.
TResidue* TChain::FindOrAddResidue(std::string_view residueName, std::int32_t residueNumber,
                                   char insertionCode)
{
    auto matches = [&](const TResidue* r) {
        return r->ResidueNumber == residueNumber && r->InsertionCode == insertionCode &&
               r->ResidueName == residueName;
    };
    auto residueAt = [this](std::int32_t i) { return static_cast<TResidue*>(ItemAt(i)); };
    auto scan = [&]() -> TResidue* {
        for (std::int32_t i = Count() - 1; i >= 0; --i)
            if (matches(residueAt(i))) return residueAt(i);
        return nullptr;
    };
    TResidue* found = nullptr;
    const std::int32_t count = Count();
    if (count > 0 && matches(residueAt(count - 1))) {
        // Records of one residue stand together: the last residue is the usual answer.
        found = residueAt(count - 1);
    } else if (count <= ResidueScanLimit) {
        found = scan();
    } else {
        // Packed keys are exact for names of up to three characters without NUL; other names
        // (never read from a file) and colliding keys go through the scan.
        bool exact = residueName.size() <= 3 && residueName.find('\0') == std::string_view::npos;
        // Enters only the residues added since the last indexed lookup: all 33 the first time,
        // then usually one. Name, number and insertion code must not change afterwards, or the
        // residue would be missed under its new key.
        for (; FIndexedCount < count; ++FIndexedCount) {
            TResidue* r = residueAt(FIndexedCount);
            // Of equal keys the later residue wins, as in the backward scan.
            IndexResidue(ResidueKey(r->ResidueName, r->ResidueNumber, r->InsertionCode), r);
        }
        if (exact) {
            TResidue* hit = IndexedResidue(ResidueKey(residueName, residueNumber, insertionCode));
            // Every residue is indexed by now and equal fields give equal keys, so a missing key
            // proves there is no match. A hit that differs may have displaced the wanted residue,
            // as a later ALAX would ALA, so the scan decides.
            if (!hit)
                found = nullptr;
            else if (matches(hit))
                found = hit;
            else
                found = scan();
        } else {
            found = scan();
        }
    }
    if (found) return found;
    auto residue = std::make_unique<TResidue>();
    residue->Chain = this;
    residue->ResidueName = std::string(residueName);
    residue->ResidueNumber = residueNumber;
    residue->InsertionCode = insertionCode;
    residue->NameIndex = ResidueIndexOfName(residueName);
    if (residue->NameIndex < 0) residue->ModifiedLetter = ModifiedAminoAcidLetter(residueName);
    TResidue* added = Add(std::move(residue));
    // Set after Add, when Count() includes the residue: the fifth gets 4.
    added->IndexInChain = Count() - 1;
    return added;
}

// ---- TModel

struct TModel::TChainIndex {
    std::array<TChain*, 256> ById{};                       // the last chain of each identifier
    std::unordered_map<std::string_view, TChain*> ByName;  // the last chain of each name, keyed by it
    std::int32_t Indexed = 0;                              // the chains indexed so far
};

TModel::TModel() : HetAtoms(new TAtomList)
{
    HetAtoms->Model = this;
}

TModel::~TModel()
{
    // The base destructor calls this again and then finds no children.
    DestroyChildren();  // the chains first, then the hetero atoms
    delete HetAtoms;
}

const char* TModel::ClassName() const
{
    return "TModel";
}

TChain* TModel::Chains(std::int32_t index) const
{
    return static_cast<TChain*>(Items(index));
}

TChain* TModel::Add(std::unique_ptr<TChain> chain)
{
    return static_cast<TChain*>(TContainer::Add(std::move(chain)));
}

std::int32_t TModel::CapacityFor() const
{
    return GrowthCapacity(Count(), {1, 2, 4, 8, 16}, 16);
}

std::int32_t TModel::IndexOfChain(char letter) const
{
    // A file may have both 'C' and 'c': the id as written wins over its upper-case form.
    const char upper = ToUpperAscii(letter);
    const bool letterIsBlank = letter == ' ' || letter == '-';
    std::int32_t raised = -1;
    for (std::int32_t i = 0; i < Count(); ++i) {
        const char id = Chains(i)->ChainID;
        if (id == letter || (letterIsBlank && (id == ' ' || id == '-'))) return i;
        if (raised < 0 && id == upper) raised = i;
    }
    return raised;
}

TChain* TModel::ChainByLetter(char letter) const
{
    const std::int32_t i = IndexOfChain(letter);
    return i < 0 ? nullptr : Chains(i);
}

TModel::TChainIndex* TModel::IndexedChains()
{
    if (Count() <= ChainScanLimit) return nullptr;
    if (!FChainIndex) FChainIndex = std::make_unique<TChainIndex>();
    TChainIndex& index = *FChainIndex;
    for (; index.Indexed < Count(); ++index.Indexed) {
        auto* chain = static_cast<TChain*>(ItemAt(index.Indexed));
        index.ById[static_cast<unsigned char>(chain->ChainID)] = chain;
        index.ByName[chain->ChainName] = chain;
    }
    return &index;
}

TChain* TModel::FindOrAddChain(char chainId)
{
    if (const TChainIndex* index = IndexedChains()) {
        if (TChain* chain = index->ById[static_cast<unsigned char>(chainId)]) return chain;
    } else {
        for (std::int32_t i = Count() - 1; i >= 0; --i)
            if (auto* chain = static_cast<TChain*>(ItemAt(i)); chain->ChainID == chainId) return chain;
    }
    auto chain = std::make_unique<TChain>();
    chain->Model = this;
    chain->ChainID = chainId;
    chain->ChainName = std::string(1, chainId);
    return Add(std::move(chain));
}

TChain* TModel::FindOrAddChainNamed(std::string_view chainName)
{
    if (chainName.size() == 1) return FindOrAddChain(chainName[0]);
    if (const TChainIndex* index = IndexedChains()) {
        if (const auto found = index->ByName.find(chainName); found != index->ByName.end())
            return found->second;
    } else {
        for (std::int32_t i = Count() - 1; i >= 0; --i)
            if (auto* chain = static_cast<TChain*>(ItemAt(i)); chain->ChainName == chainName) return chain;
    }
    auto chain = std::make_unique<TChain>();
    chain->Model = this;
    chain->ChainID = '\0';  // no one-character lookup finds it
    chain->ChainName = std::string(chainName);
    return Add(std::move(chain));
}

TChain* TModel::ChainByName(std::string_view name) const
{
    for (std::int32_t i = 0; i < Count(); ++i)
        if (Chains(i)->ChainName == name) return Chains(i);
    return nullptr;
}

void TModel::WriteHead(TTextLines& lines) const
{
    std::string line = BlankLine();
    PutLeft(line, 1, 6, "MODEL");
    PutRight(line, 11, 14, std::to_string(ModelNumber));
    lines.push_back(std::move(line));
}

void TModel::WriteTail(TTextLines& lines) const
{
    // The hetero atoms are not children of the model, so the walk in WriteLines passes them by;
    // they are written here, after the chains.
    for (std::int32_t i = 0; i < HetAtoms->Count(); ++i) HetAtoms->Atoms(i)->WriteHead(lines);
    lines.push_back("ENDMDL");
}

// ---- TAtom

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define COLMARK_ATOM_POOL 0  // the sanitizer must see every atom's allocation and release
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define COLMARK_ATOM_POOL 0
#endif
#endif
#ifndef COLMARK_ATOM_POOL
#define COLMARK_ATOM_POOL 1
#endif

// Slots of exactly one TAtom, taken from blocks that stay with the process: a loaded file
// costs one allocation per block of atoms instead of one per atom, and so does its release.
// Freed slots are reused by the next atoms. A spin lock keeps the list sound across threads.
class TAtomPool {
public:
    void* Allocate()
    {
        TLock lock(FBusy);
        if (FFree) {
            TSlot* slot = FFree;
            FFree = slot->Next;
            return slot;
        }
        // Fresh slots are handed out in order, so a new block is first touched by its atoms.
        if (FFresh == FFreshEnd) {
            // Reached only when the current block is used up, so no slot is lost. If the
            // allocation raises, the pointers are unchanged and the lock is released.
            FFresh = static_cast<TSlot*>(::operator new(BlockSlots * sizeof(TSlot)));
            FFreshEnd = FFresh + BlockSlots;
        }
        return FFresh++;
    }

    void Release(void* atom) noexcept
    {
        TLock lock(FBusy);
        auto* slot = static_cast<TSlot*>(atom);
        // The link overwrites the storage of the dead atom, so the free list needs no memory of
        // its own and releasing cannot fail.
        slot->Next = FFree;
        FFree = slot;
    }

private:
    union TSlot {
        TSlot* Next;
        alignas(TAtom) unsigned char Storage[sizeof(TAtom)];
    };
    struct TLock {
        explicit TLock(std::atomic_flag& flag) : FFlag(flag)
        {
            // Acquire here pairs with release in the destructor, so each holder sees the list as
            // the previous one left it.
            while (FFlag.test_and_set(std::memory_order_acquire)) {
            }
        }
        ~TLock() { FFlag.clear(std::memory_order_release); }
        std::atomic_flag& FFlag;
    };
    static constexpr std::size_t BlockSlots = 1024;

    std::atomic_flag FBusy = ATOMIC_FLAG_INIT;
    TSlot* FFree = nullptr;   // released slots
    TSlot* FFresh = nullptr;  // the next never used slot of the newest block
    TSlot* FFreshEnd = nullptr;
};

#if COLMARK_ATOM_POOL
TAtomPool& AtomPool()
{
    static TAtomPool& pool = *new TAtomPool;  // never destroyed: atoms may outlive static objects
    return pool;
}
#endif

}  // namespace

void* TAtom::operator new(std::size_t size)
{
#if COLMARK_ATOM_POOL
    if (size == sizeof(TAtom)) return AtomPool().Allocate();
#endif
    return ::operator new(size);  // a derived atom, or the sanitizer's build
}

// Must choose by the same size test as operator new, or a heap block would enter the pool's list.
// The virtual destructor supplies the size of the real type, even when a child is deleted as a
// TContainer.
void TAtom::operator delete(void* atom, std::size_t size) noexcept
{
#if COLMARK_ATOM_POOL
    if (size == sizeof(TAtom)) {
        AtomPool().Release(atom);
        return;
    }
#endif
    (void)size;
    ::operator delete(atom);
}

const char* TAtom::ClassName() const
{
    return "TAtom";
}

void TAtom::WriteHead(TTextLines& lines) const
{
    lines.push_back(AtomLine());
}

std::string TAtom::AtomLine() const
{
    // Atom records are not reproduced in the text output.
    return "STOREATOMINFO symbol must be difined to save PDB info to file";
}

// ---- TProtein

TProtein::TProtein(std::string fileName) : FileName(std::move(fileName)) {}

const char* TProtein::ClassName() const
{
    return "TProtein";
}

TModel* TProtein::Models(std::int32_t index) const
{
    return static_cast<TModel*>(Items(index));
}

TModel* TProtein::Add(std::unique_ptr<TModel> model)
{
    return static_cast<TModel*>(TContainer::Add(std::move(model)));
}

std::int32_t TProtein::CapacityFor() const
{
    // The 1st model gives 5, the 6th gives 10 and the 61st gives 121.
    return GrowthCapacity(Count(), {1, 5, 10, 20, 60}, 60);
}

std::int32_t TProtein::IndexOfModel(std::int32_t number) const
{
    if (const auto found = FModelIndex.find(number); found != FModelIndex.end()) return found->second;
    for (std::int32_t i = FIndexedModels; i < Count(); ++i)
        if (Models(i)->ModelNumber == number) return i;
    return -1;
}

TModel* TProtein::ModelByNumber(std::int32_t number) const
{
    const std::int32_t i = IndexOfModel(number);
    return i < 0 ? nullptr : Models(i);
}

TModel* TProtein::FindOrAddModel()
{
    if (Count() > 0) {
        auto* last = static_cast<TModel*>(ItemAt(Count() - 1));
        if (last->ModelNumber == CurrentModel) return last;
    }
    if (Count() > ModelScanLimit)
        for (; FIndexedModels < Count(); ++FIndexedModels)
            FModelIndex.emplace(Models(FIndexedModels)->ModelNumber, FIndexedModels);  // the first one stays
    if (TModel* model = ModelByNumber(CurrentModel)) return model;
    auto model = std::make_unique<TModel>();
    model->Protein = this;
    model->ModelNumber = CurrentModel;
    return Add(std::move(model));
}
