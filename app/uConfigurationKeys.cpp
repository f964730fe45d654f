/*
 * Joins the keys listed here with those of the output table into one table, built on first use.
 * The listing, the key check and the help text all read that table through Keys(), so they cannot
 * disagree about which keys exist. Each row belongs to the task section or to the part sections,
 * and look-ups and help keep the two apart.
 */
#include "app/uConfigurationKeys.h"

#include <vector>

#include "app/uConfigurationReader.h"
#include "app/uOutputs.h"
#include "platform/Ascii.h"

namespace {

// In the order --help and the README list them.
constexpr TConfigurationKey OwnKeys[] = {
    {"pdb_file", TKeySection::Task, "FILE", "the structure: PDB or mmCIF, either may be gzip-compressed"},
    {"fasta_file", TKeySection::Task, "FILE", "the alignment: FASTA, Stockholm or Clustal (default: stdin)"},
    {"dot_is_gap", TKeySection::Task, "0|1", "1: '.' in FASTA rows is a gap (A2M)"},
    {"max_columns", TKeySection::Task, "N", "the widest alignment read, in columns (default 1000000)"},
    {"scr_file", TKeySection::Task, "FILE", "the RasMol script to write (empty: standard output)"},
    {"run", TKeySection::Task, "0|1", "1: the script loads the structure, and RasMol runs it"},
    {"scoring", TKeySection::Task, "NAME", "identity (matrix.ini, default) or blosum62: chain to row"},
    {"pdb_lenient", TKeySection::Task, "0|1", "1: malformed fields the check never uses read as 0"},
    {"quiet", TKeySection::Task, "0|1", "1: no summaries and no warnings on standard error"},
    {"union_name", TKeySection::Task, "NAME", "the union set's name, default align (RasMol 2.7.6: aligned)"},
    {"color_by", TKeySection::Task, "SCORE", ColorByHelp},
    // here: the optional outputs' keys, from their table (uOutputs)
    {"chain", TKeySection::Part, "ID", "the chain (default: the blank chain, else the model's first)"},
    {"model", TKeySection::Part, "N", "the MODEL number (default: the first model)"},
    {"row", TKeySection::Part, "NAME", "the alignment row (default: the section's name)"},
    {"pdb_file", TKeySection::Part, "FILE", "the part's own structure (default: [check_task]'s)"},
};

// The keys in --help order: the task's own, the outputs' behind union_name, the parts'.
std::vector<TConfigurationKey> KeyTable()
{
    std::vector<TConfigurationKey> keys;
    for (const TConfigurationKey& key : OwnKeys) {
        // Puts the output keys in front of the first Part row: there the last key is still a Task
        // one, and after it a Part one, so it happens once. This relies on OwnKeys holding all
        // Task rows before the Part rows; a Task row among the parts would insert the outputs
        // again. The empty() test guards back().
        if (key.Section == TKeySection::Part && (keys.empty() || keys.back().Section == TKeySection::Task))
            for (const TOutputKind& output : OutputKinds())
                keys.push_back({output.Key, TKeySection::Task, "FILE", output.Help});
        keys.push_back(key);
    }
    return keys;
}

// The vector is never changed after it is built, so the span that ConfigurationKeys hands out
// stays valid while the program runs.
const std::vector<TConfigurationKey>& Keys()
{
    static const std::vector<TConfigurationKey> keys = KeyTable();  // a constant table, built once
    return keys;
}

void AppendKeys(std::string& text, TKeySection section)
{
    constexpr std::size_t column = 20;  // where the help texts start; a line fits 80 columns
    for (const TConfigurationKey& key : Keys()) {
        if (key.Section != section) continue;
        std::string line = std::string("  ") + key.Name + "=" + key.Value;
        // "  run=0|1" has 9 characters and gets 11 spaces; a key that reaches the column gets one.
        line.append(line.size() < column ? column - line.size() : 1, ' ');
        text += line + key.Help + "\n";
    }
}

}  // namespace

std::span<const TConfigurationKey> ConfigurationKeys()
{
    return Keys();
}

// The section counts as much as the name: "Chain" is a key of a part but not of the task, while
// pdb_file has a row for each.
bool IsConfigurationKey(TKeySection section, const std::string& key)
{
    for (const TConfigurationKey& k : Keys())
        if (k.Section == section && EqualsIgnoringAsciiCase(key, k.Name)) return true;
    return false;
}

std::string ConfigurationKeysHelp()
{
    // Two passes over the same table, one per kind of section, each keeping the table's order.
    std::string text = "Keys of [check_task]:\n";
    AppendKeys(text, TKeySection::Task);
    text += "Keys of every other section, one structure part named as its alignment row:\n";
    AppendKeys(text, TKeySection::Part);
    return text;
}
