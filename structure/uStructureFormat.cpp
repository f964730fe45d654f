#include "structure/uStructureFormat.h"

#include "platform/Ascii.h"

TStructureFormat FormatOfText(std::string_view head, bool whole, bool& decided)
{
    std::size_t p = 0;
    if (head.substr(0, 3) == "\xEF\xBB\xBF") p = 3;  // a UTF-8 byte order mark
    for (;;) {
        while (p < head.size() && (head[p] == ' ' || head[p] == '\t' || head[p] == '\r' || head[p] == '\n'))
            ++p;
        if (p < head.size() && head[p] == '#') {
            const std::size_t end = head.find('\n', p);
            if (end == std::string_view::npos) {
                decided = whole;
                return TStructureFormat::Pdb;
            }
            p = end + 1;
            continue;
        }
        break;
    }
    static constexpr std::string_view tag = "data_";
    const std::string_view rest = head.substr(p);
    bool prefix = true;  // rest so far agrees with the tag
    for (std::size_t i = 0; i < tag.size() && i < rest.size(); ++i) {
        if (ToLowerAscii(rest[i]) != tag[i]) prefix = false;
    }
    decided = whole || !prefix || rest.size() >= tag.size();
    return prefix && rest.size() >= tag.size() ? TStructureFormat::Cif : TStructureFormat::Pdb;
}
