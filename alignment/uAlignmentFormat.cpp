#include "alignment/uAlignmentFormat.h"

namespace {

constexpr char CtrlZ = 26;

bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32 && c != CtrlZ;
}

}  // namespace

TAlignmentFormat AlignmentFormatOfFirstLine(std::string_view line)
{
    // Editors on Windows put a byte order mark in front of UTF-8 text.
    if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    if (line.starts_with("# STOCKHOLM")) return TAlignmentFormat::Stockholm;
    // "CLUSTAL W (1.83) multiple sequence alignment", "CLUSTAL O(1.2.4) ...", "CLUSTAL format
    // alignment by MAFFT ...", "MUSCLE (3.8) multiple sequence alignment", "PROBCONS version 1.12
    // multiple sequence alignment", "Kalign (2.0) alignment in ClustalW format".
    if (line.starts_with("CLUSTAL") || line.find("multiple sequence alignment") != std::string_view::npos ||
        line.find("ClustalW format") != std::string_view::npos)
        return TAlignmentFormat::Clustal;
    return TAlignmentFormat::Fasta;
}

bool DetectAlignmentFormat(std::string_view text, bool whole, TAlignmentFormat& format)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i == text.size()) {
        format = TAlignmentFormat::Fasta;
        return whole;
    }
    // A '>' first is FASTA whatever follows; a Ctrl-Z ends the text before anything was said.
    if (text[i] == '>' || text[i] == CtrlZ) {
        format = TAlignmentFormat::Fasta;
        return true;
    }
    std::size_t end = text.find_first_of(std::string_view("\n\x1a", 2), i);
    if (end == std::string_view::npos) {
        if (!whole) return false;
        end = text.size();
    }
    format = AlignmentFormatOfFirstLine(text.substr(i, end - i));
    return true;
}
