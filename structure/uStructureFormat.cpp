#include "structure/uStructureFormat.h"

EStructureFormat FormatOfText(std::string_view Head, bool Whole, bool& Decided)
{
    std::size_t p = 0;
    if (Head.substr(0, 3) == "\xEF\xBB\xBF") p = 3;  // a UTF-8 byte order mark
    for (;;) {
        while (p < Head.size() && (Head[p] == ' ' || Head[p] == '\t' || Head[p] == '\r' || Head[p] == '\n'))
            ++p;
        if (p < Head.size() && Head[p] == '#') {
            const std::size_t end = Head.find('\n', p);
            if (end == std::string_view::npos) {
                Decided = Whole;
                return EStructureFormat::Pdb;
            }
            p = end + 1;
            continue;
        }
        break;
    }
    static constexpr std::string_view Tag = "data_";
    const std::string_view rest = Head.substr(p);
    bool prefix = true;  // rest so far agrees with the tag
    for (std::size_t i = 0; i < Tag.size() && i < rest.size(); ++i) {
        const char c = rest[i] >= 'A' && rest[i] <= 'Z' ? static_cast<char>(rest[i] - 'A' + 'a') : rest[i];
        if (c != Tag[i]) prefix = false;
    }
    Decided = Whole || !prefix || rest.size() >= Tag.size();
    return prefix && rest.size() >= Tag.size() ? EStructureFormat::Cif : EStructureFormat::Pdb;
}
