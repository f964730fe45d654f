#include "alignment/uAlignmentFormat.h"

namespace {

constexpr char CtrlZ = 26;

bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32 && c != CtrlZ;
}

}  // namespace

TAlignmentFormat AlignmentFormatOfFirstLine(std::string_view Line)
{
    // Editors on Windows put a byte order mark in front of UTF-8 text.
    if (Line.starts_with("\xEF\xBB\xBF")) Line.remove_prefix(3);
    while (!Line.empty() && IsBlank(Line.front())) Line.remove_prefix(1);
    if (Line.starts_with("# STOCKHOLM")) return TAlignmentFormat::Stockholm;
    // "CLUSTAL W (1.83) multiple sequence alignment", "CLUSTAL O(1.2.4) ...", "CLUSTAL format
    // alignment by MAFFT ...", "MUSCLE (3.8) multiple sequence alignment", "PROBCONS version 1.12
    // multiple sequence alignment", "Kalign (2.0) alignment in ClustalW format".
    if (Line.starts_with("CLUSTAL") || Line.find("multiple sequence alignment") != std::string_view::npos ||
        Line.find("ClustalW format") != std::string_view::npos)
        return TAlignmentFormat::Clustal;
    return TAlignmentFormat::Fasta;
}

bool DetectAlignmentFormat(std::string_view Text, bool Whole, TAlignmentFormat& Format)
{
    std::size_t i = 0;
    while (i < Text.size() && IsBlank(Text[i])) ++i;
    if (i == Text.size()) {
        Format = TAlignmentFormat::Fasta;
        return Whole;
    }
    // A '>' first is FASTA whatever follows; a Ctrl-Z ends the text before anything was said.
    if (Text[i] == '>' || Text[i] == CtrlZ) {
        Format = TAlignmentFormat::Fasta;
        return true;
    }
    std::size_t end = Text.find_first_of(std::string_view("\n\x1a", 2), i);
    if (end == std::string_view::npos) {
        if (!Whole) return false;
        end = Text.size();
    }
    Format = AlignmentFormatOfFirstLine(Text.substr(i, end - i));
    return true;
}
