/*
 * Tells mmCIF from PDB by the first text after an optional byte order mark, blanks and '#'
 * comments: "data_" in any case means mmCIF, everything else PDB. Decide may be called again with
 * a longer text that has the same start; it resumes at FPosition, an index into that text.
 */
#include "structure/uStructureFormat.h"

TStructureFormat FormatOfText(std::string_view head, bool whole, bool& decided)
{
    TStructureFormatScan scan;
    decided = scan.Decide(head, whole);
    return scan.Format();
}

bool TStructureFormatScan::Decide(std::string_view text, bool whole)
{
    std::size_t p = FPosition;
    if (!FStarted) {
        static constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";  // of UTF-8
        // Fewer than three bytes that agree with the mark, even none, settle nothing; FStarted
        // stays false, so the next call tests again.
        if (!whole && text.size() < byteOrderMark.size() && byteOrderMark.substr(0, text.size()) == text)
            return false;
        FStarted = true;
        if (text.substr(0, 3) == byteOrderMark) p = 3;
    }
    for (;;) {
        if (FInComment) {
            const std::size_t end = text.find('\n', p);
            if (end == std::string_view::npos) {
                // The comment may continue in the next call, which then searches only the added
                // characters.
                FPosition = text.size();
                FFormat = TStructureFormat::Pdb;
                return whole;
            }
            p = end + 1;
            FInComment = false;
        }
        while (p < text.size() && (text[p] == ' ' || text[p] == '\t' || text[p] == '\r' || text[p] == '\n'))
            ++p;
        if (p < text.size() && text[p] == '#') {
            FInComment = true;
            continue;
        }
        break;
    }
    FPosition = p;
    static constexpr std::string_view tag = "data_";
    const std::string_view rest = text.substr(p);
    bool prefix = true;  // rest so far agrees with the tag
    for (std::size_t i = 0; i < tag.size() && i < rest.size(); ++i) {
        const char c = rest[i] >= 'A' && rest[i] <= 'Z' ? static_cast<char>(rest[i] - 'A' + 'a') : rest[i];
        if (c != tag[i]) prefix = false;
    }
    FFormat = prefix && rest.size() >= tag.size() ? TStructureFormat::Cif : TStructureFormat::Pdb;
    // With more text to come, "da" stays undecided, while "dx" is PDB at once.
    return whole || !prefix || rest.size() >= tag.size();
}
