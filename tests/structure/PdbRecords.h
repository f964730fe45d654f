#pragma once

// Builds PDB atom records in the standard column layout for tests.

#include <cstdio>
#include <string>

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
