#pragma once

// The structure text the web page's 3D viewer reads, and the names by which the page finds a
// part's chain in it. The viewer's mmCIF reading keeps neither insertion codes nor models, so an
// mmCIF structure reaches the page as PDB records written from the tree.

#include <map>
#include <string>

class TProtein;

struct TPageStructure {
    std::string Text;
    // How the page finds a chain among the records: by the chain column (the file's own PDB
    // lines), or by a code in the segment columns 73-76 (records written from the tree, where
    // a chain name may be longer than the one chain column).
    bool ChainsBySegment = false;
    std::map<std::string, std::string> SegmentOfChain;  // chain name -> its code

    // The name the page looks a chain up by.
    std::string ViewChain(const std::string& chainName) const;
};

TPageStructure PageStructureOf(const TProtein* protein);

// The text as the page carries it, packed as the rows are (gzip in base64): a JSON string, or
// null where there is no structure.
std::string PackedStructureJson(const TPageStructure& page);
