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

void TAlignmentFormatDetector::Decide(TAlignmentFormat format)
{
    FDecided = true;
    FFormat = format;
}

void TAlignmentFormatDetector::DecideFromLine()
{
    // The text of the line without the blank kept in front of it.
    std::string_view text(FLine);
    if (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    Decide(AlignmentFormatOfFirstLine(text));
}

std::size_t TAlignmentFormatDetector::Feed(const char* data, std::size_t length)
{
    std::size_t i = 0;
    if (!FInText) {
        for (; i < length; ++i) {
            const char c = data[i];
            if (c == '\n') {
                ++FBlankLines;
                FLine.clear();
            } else if (!IsBlank(c)) {
                break;
            } else if (FLine.empty()) {
                FLine.assign(1, c);
            }
        }
        if (i == length) return length;
        // A '>' first is FASTA whatever follows; a Ctrl-Z ends the text before anything was said.
        if (data[i] == '>' || data[i] == CtrlZ) {
            Decide(TAlignmentFormat::Fasta);
            return i;
        }
        FInText = true;
    }
    const std::string_view rest(data + i, length - i);
    const std::size_t end = rest.find_first_of(std::string_view("\n\x1a", 2));
    FLine.append(rest.substr(0, end));
    if (end != std::string_view::npos) {
        DecideFromLine();
        return i + end;
    }
    if (FLine.size() > FirstLineLimit) DecideFromLine();
    return length;
}

void TAlignmentFormatDetector::Finish()
{
    if (FDecided) return;
    if (FInText)
        DecideFromLine();
    else
        Decide(TAlignmentFormat::Fasta);
}

std::string TooWideRow(std::string_view row, std::int64_t columns, std::int64_t maxColumns)
{
    return std::string(row) + " has more than " + std::to_string(maxColumns) +
           " columns, the most an alignment may have (reading stopped at column " + std::to_string(columns) +
           ")";
}

std::int64_t MaxLineLength(std::int64_t maxColumns)
{
    return maxColumns + (1 << 20);
}

std::string TooLongLine(std::int64_t maxColumns)
{
    return "a line runs on past " + std::to_string(MaxLineLength(maxColumns)) +
           " characters, more than a row of at most " + std::to_string(maxColumns) +
           " columns with its name needs (reading stopped there)";
}
