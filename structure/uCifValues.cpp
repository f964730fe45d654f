#include "structure/uCifValues.h"

#include <limits>

bool ParseCifInt32(std::string_view value, std::int32_t& number)
{
    std::size_t i = 0;
    auto blank = [&] { return i < value.size() && (value[i] == ' ' || value[i] == '\t'); };
    while (blank()) ++i;
    const bool negative = i < value.size() && value[i] == '-';
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) ++i;
    const std::size_t digits = i;
    std::int64_t magnitude = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (value[i] - '0');
        if (magnitude > std::int64_t{1} << 31) return false;
    }
    if (i == digits) return false;
    while (blank()) ++i;
    if (i != value.size()) return false;
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > std::numeric_limits<std::int32_t>::max()) return false;
    number = static_cast<std::int32_t>(signedValue);
    return true;
}

namespace {

// Where the next token of CIF text starts: after blanks and comments, from p on. Line counts
// the line ends passed.
std::size_t NextToken(std::string_view text, std::size_t p, std::int64_t& line)
{
    while (p < text.size()) {
        const char c = text[p];
        if (c == '\n') {
            ++line;
            ++p;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f') {
            ++p;
        } else if (c == '#') {
            while (p < text.size() && text[p] != '\n') ++p;
        } else {
            break;
        }
    }
    return p;
}

// Where the token that starts at p ends: a text field (';' opening a line, up to a line that
// opens with ';'), a quoted string (up to its quote before a blank) or a plain word.
std::size_t TokenEnd(std::string_view text, std::size_t p, std::int64_t& line)
{
    auto isBlank = [&](std::size_t i) {
        return i >= text.size() || text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n';
    };
    const char c = text[p];
    if (c == ';' && (p == 0 || text[p - 1] == '\n')) {
        std::size_t end = text.find("\n;", p);
        end = end == std::string_view::npos ? text.size() : end + 2;
        for (std::size_t i = p; i < end; ++i) line += text[i] == '\n';
        return end;
    }
    if (c == '\'' || c == '"') {
        for (std::size_t i = p + 1; i < text.size(); ++i)
            if (text[i] == c && isBlank(i + 1)) return i + 1;
        return text.size();
    }
    while (!isBlank(p)) ++p;
    return p;
}

}  // namespace

std::int64_t LineOfCifToken(std::string_view text, std::int64_t startLine, std::size_t tokens)
{
    std::int64_t line = 1;
    std::size_t p = 0;
    for (; p < text.size() && line < startLine; ++p) line += text[p] == '\n';
    for (std::size_t token = 0;; ++token) {
        p = NextToken(text, p, line);
        if (token == tokens || p >= text.size()) return line;
        p = TokenEnd(text, p, line);
    }
}
