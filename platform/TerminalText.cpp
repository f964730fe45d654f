#include "platform/TerminalText.h"

std::string EscapeForTerminal(const std::string& text)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
#ifndef _WIN32
            // Doubled, so that an escape cannot be faked. Windows keeps it single: it is the
            // path separator there, file names cannot hold control characters, and doubled
            // it would garble every path in every message.
            case '\\':
                out += "\\\\";
                break;
#endif
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case 0x1B:
                out += "\\e";
                break;
            default:
                if (c < 32 || c == 127) {
                    out += "\\x";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += ch;
                }
        }
    }
    return out;
}
