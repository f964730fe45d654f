#pragma once

// PDB text for tests: atom records in the standard column layout, and tiny whole structures
// with one CA atom per residue.

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

struct TAtomRecord {
    const char* Record = "ATOM  ";
    int Serial = 1;
    const char* Name = " CA ";
    char AltLoc = ' ';
    const char* ResName = "ALA";
    char Chain = 'A';
    int ResSeq = 1;
    char ICode = ' ';
    double X = 1.0, Y = 2.0, Z = 3.0;
    double Occupancy = 1.0, TempFactor = 20.0;
    const char* Element = " C";
    const char* Charge = "  ";

    std::string Line() const
    {
        char buffer[128];
        std::snprintf(buffer, sizeof buffer,
                      "%-6s%5d %-4s%c%3s %c%4d%c   %8.3f%8.3f%8.3f%6.2f%6.2f          %2s%2s", Record, Serial,
                      Name, AltLoc, ResName, Chain, ResSeq, ICode, X, Y, Z, Occupancy, TempFactor, Element,
                      Charge);
        return buffer;
    }
};

// Line with the columns from first on replaced by text.
inline std::string WithColumns(std::string line, std::size_t first, const std::string& text)
{
    if (line.size() < first - 1 + text.size()) line.resize(first - 1 + text.size(), ' ');
    line.replace(first - 1, text.size(), text);
    return line;
}

struct TRes {
    const char* Name;
    char Chain;
    int Number;
    char Insertion;
};

// A structure of one CA atom per residue (x = the atom's serial number) and a water.
inline std::string AtomLines(const std::vector<TRes>& residues)
{
    std::string text = "HEADER    TEST\n";
    int serial = 1;
    for (const TRes& r : residues) {
        TAtomRecord atom;
        atom.Serial = serial;
        atom.ResName = r.Name;
        atom.Chain = r.Chain;
        atom.ResSeq = r.Number;
        atom.ICode = r.Insertion;
        atom.X = 1.0 * serial;
        text += atom.Line() + "\n";
        ++serial;
    }
    TAtomRecord water;
    water.Record = "HETATM";
    water.Serial = 9999;
    water.Name = " O  ";
    water.ResName = "HOH";
    water.Chain = 'W';
    water.X = water.Y = water.Z = 0.0;
    water.Element = " O";
    return text + water.Line() + "\nEND\n";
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
