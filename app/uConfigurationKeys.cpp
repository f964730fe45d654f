#include "app/uConfigurationKeys.h"

namespace {

// In the order --help and the README list them.
constexpr TConfigurationKey Keys[] = {
    {"pdb_file", EKeySection::Task, "FILE", "the structure: PDB or mmCIF, either may be gzip-compressed"},
    {"fasta_file", EKeySection::Task, "FILE", "the alignment: FASTA, Stockholm or Clustal (default: stdin)"},
    {"dot_is_gap", EKeySection::Task, "0|1", "1: '.' in FASTA rows is a gap (A2M)"},
    {"max_columns", EKeySection::Task, "N", "the widest alignment read, in columns (default 1000000)"},
    {"scr_file", EKeySection::Task, "FILE", "the RasMol script to write (empty: standard output)"},
    {"run", EKeySection::Task, "0|1", "1: the script loads the structure, and RasMol runs it"},
    {"pdb_lenient", EKeySection::Task, "0|1", "1: malformed fields the check never uses read as 0"},
    {"quiet", EKeySection::Task, "0|1", "1: no summaries and no warnings on standard error"},
    {"union_name", EKeySection::Task, "NAME", "the union set's name, default align (RasMol 2.7.6: aligned)"},
    {"pymol_file", EKeySection::Task, "FILE", "a PyMOL script (.pml) to write as well"},
    {"jmol_file", EKeySection::Task, "FILE", "a Jmol script (.spt) to write as well"},
    {"map_file", EKeySection::Task, "FILE", "a residue map, tab-separated (.tsv), to write as well"},
    {"html_file", EKeySection::Task, "FILE", "a self-contained web page to write as well"},
    {"chain", EKeySection::Part, "ID", "the chain (default: the blank chain, else the model's first)"},
    {"model", EKeySection::Part, "N", "the MODEL number (default: the first model)"},
    {"row", EKeySection::Part, "NAME", "the alignment row (default: the section's name)"},
};

bool SameText(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i] != 0; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return i == a.size() && b[i] == 0;
}

void AppendKeys(std::string& text, EKeySection section)
{
    constexpr std::size_t column = 20;  // where the help texts start; a line fits 80 columns
    for (const TConfigurationKey& key : Keys) {
        if (key.Section != section) continue;
        std::string line = std::string("  ") + key.Name + "=" + key.Value;
        line.append(line.size() < column ? column - line.size() : 1, ' ');
        text += line + key.Help + "\n";
    }
}

}  // namespace

std::span<const TConfigurationKey> ConfigurationKeys()
{
    return Keys;
}

bool IsConfigurationKey(EKeySection section, const std::string& key)
{
    for (const TConfigurationKey& k : Keys)
        if (k.Section == section && SameText(key, k.Name)) return true;
    return false;
}

std::string ConfigurationKeysHelp()
{
    std::string text = "Keys of [check_task]:\n";
    AppendKeys(text, EKeySection::Task);
    text += "Keys of every other section, one structure part named as its alignment row:\n";
    AppendKeys(text, EKeySection::Part);
    return text;
}
