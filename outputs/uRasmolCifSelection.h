#pragma once

// How the RasMol script selects a residue of an mmCIF file. RasMol 2.7.6 reads such a file
// differently from the tree: its chain is the label chain (label_asym_id, first character), its
// residue number the author's (auth_seq_id), insertion codes are dropped (residues of one
// number merge into one group, named by the first), and every model is model 0. Where the
// name form cannot tell the residue from others, its atoms' serial numbers (atomno) can.

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

class TModel;
class TProtein;
class TResidue;

class TRasmolCifSelection {
public:
    explicit TRasmolCifSelection(const TProtein& protein);

    // The selection of residue, for "define colK colK or ...": "NAME16:A" (name as
    // ScriptResidueName writes it) where that selects this residue alone, else
    // "(atomno>=187 and atomno<=197)" (always so in a file of several models).
    std::string Selection(const TResidue& residue, char letter);

private:
    // Whether RasMol's group of the residue holds it alone in its model.
    bool OwnGroup(const TResidue& residue);
    // The atomno range that holds the residue's atoms and no other atom; false when none does.
    bool OwnSerialRange(const TResidue& residue, std::int32_t& first, std::int32_t& last);

    const TProtein& FProtein;
    bool FSeveralModels = false;
    // Built when first needed: all atom serial numbers, sorted; residues per RasMol group
    // (model, label chain's first character, number).
    std::vector<std::int32_t> FSerials;
    std::map<std::tuple<const TModel*, char, std::int32_t>, std::int32_t> FGroupSizes;
    bool FGroupsBuilt = false;
};
