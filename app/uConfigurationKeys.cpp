#include "app/uConfigurationKeys.h"

#include <vector>

#include "app/uOutputs.h"

namespace {

// In the order --help and the README list them.
constexpr TConfigurationKey OwnKeys[] = {
    {"pdb_file", EKeySection::Task, "FILE", "the structure: PDB or mmCIF, either may be gzip-compressed"},
    {"fasta_file", EKeySection::Task, "FILE", "the alignment: FASTA, Stockholm or Clustal (default: stdin)"},
    {"dot_is_gap", EKeySection::Task, "0|1", "1: '.' in FASTA rows is a gap (A2M)"},
    {"max_columns", EKeySection::Task, "N", "the widest alignment read, in columns (default 1000000)"},
    {"scr_file", EKeySection::Task, "FILE", "the RasMol script to write (empty: standard output)"},
    {"run", EKeySection::Task, "0|1", "1: the script loads the structure, and RasMol runs it"},
    {"pdb_lenient", EKeySection::Task, "0|1", "1: malformed fields the check never uses read as 0"},
    {"quiet", EKeySection::Task, "0|1", "1: no summaries and no warnings on standard error"},
    {"union_name", EKeySection::Task, "NAME", "the union set's name, default align (RasMol 2.7.6: aligned)"},
    // here: the optional outputs' keys, from their table (uOutputs)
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

// The keys in --help order: the task's own, the outputs' behind union_name, the parts'.
std::vector<TConfigurationKey> KeyTable()
{
    std::vector<TConfigurationKey> keys;
    for (const TConfigurationKey& key : OwnKeys) {
        if (key.Section == EKeySection::Part && (keys.empty() || keys.back().Section == EKeySection::Task))
            for (const TOutputKind& output : OutputKinds())
                keys.push_back({output.Key, EKeySection::Task, "FILE", output.Help});
        keys.push_back(key);
    }
    return keys;
}

const std::vector<TConfigurationKey>& Keys()
{
    static const std::vector<TConfigurationKey> keys = KeyTable();  // a constant table, built once
    return keys;
}

void AppendKeys(std::string& text, EKeySection section)
{
    constexpr std::size_t column = 20;  // where the help texts start; a line fits 80 columns
    for (const TConfigurationKey& key : Keys()) {
        if (key.Section != section) continue;
        std::string line = std::string("  ") + key.Name + "=" + key.Value;
        line.append(line.size() < column ? column - line.size() : 1, ' ');
        text += line + key.Help + "\n";
    }
}

}  // namespace

std::span<const TConfigurationKey> ConfigurationKeys()
{
    return Keys();
}

bool IsConfigurationKey(EKeySection section, const std::string& key)
{
    for (const TConfigurationKey& k : Keys())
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
