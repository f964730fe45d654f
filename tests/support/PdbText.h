/*
 * Writes small PDB texts from a list of residues and cuts CR LF text into lines for comparison.
 */
#pragma once

// Tiny structures for whole-tool tests: one CA atom per residue.

#include <cstdio>
#include <string>
#include <vector>

struct TRes {
    const char* Name;
    char Chain;
    int Number;
    char Insertion;
};

inline std::string AtomLines(const std::vector<TRes>& residues)
{
    std::string text = "HEADER    TEST\n";
    int serial = 1;
    for (const TRes& r : residues) {
        char line[100];
        // The serial number doubles as the x coordinate, so the third residue has serial 3 and x
        // 3.000.
        std::snprintf(line, sizeof line,
                      "ATOM  %5d  CA  %3s %c%4d%c   %8.3f%8.3f%8.3f%6.2f%6.2f           C  \n", serial,
                      r.Name, r.Chain, r.Number, r.Insertion, 1.0 * serial, 2.0, 3.0, 1.0, 20.0);
        text += line;
        ++serial;
    }
    // The water in chain W follows even when the list is empty.
    return text + "HETATM 9999  O   HOH W   1       0.000   0.000   0.000  1.00 20.00           O  \nEND\n";
}

// Lines ending in CR LF; a last line without one is marked.
inline std::vector<std::string> SplitCrLf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) {
            // "A\r\nB" gives "A" and "B<no CR LF>"; a text ending in CR LF adds no empty last
            // line.
            lines.push_back(text.substr(pos) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}
