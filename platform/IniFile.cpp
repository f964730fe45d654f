#include "platform/IniFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/Ascii.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"
#include "platform/NumberConversion.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string Trim(const std::string& s)
{
    // Text made only of blanks ends with b equal to e and gives an empty string.
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// "[name]" after leading blanks gives true and the name as written between the brackets.
bool SectionHeader(const std::string& line, std::string& name)
{
    std::size_t b = 0;
    while (b < line.size() && (line[b] == ' ' || line[b] == '\t')) ++b;
    if (b >= line.size() || line[b] != '[') return false;
    std::size_t close = line.find(']', b + 1);
    // A line with no closing bracket is not a header and stays an ordinary line of the current
    // section.
    if (close == std::string::npos) return false;
    // Blanks inside the brackets belong to the name and text behind the first "]" is ignored: "[ a
    // ] x" gives " a ".
    name = line.substr(b + 1, close - b - 1);
    return true;
}

// "key=value" gives true with the trimmed key and value; comment lines give false.
bool KeyLine(const std::string& line, std::string& key, std::string& value)
{
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') return false;
    // The first "=" divides the line, so "a=b=c" gives key "a" and value "b=c".
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    key = Trim(line.substr(0, eq));
    if (key.empty()) return false;
    value = Trim(line.substr(eq + 1));
    return true;
}

const char* const Utf8ByteOrderMark = "\xEF\xBB\xBF";

bool StartsWith(const std::string& text, const char* prefix, std::size_t length)
{
    return text.size() >= length && text.compare(0, length, prefix, length) == 0;
}

// The wide encoding a text is in, by its byte order mark or, without one, by the zero bytes
// that the first two visible ASCII characters have beside them; "" for a text in a byte
// encoding. Line ends do not count as visible: a rewrite changes only them, so a text that
// is not wide stays so when it is rewritten.
std::string WideEncodingOf(const std::string& text)
{
    if (StartsWith(text, "\xFF\xFE\0\0", 4) || StartsWith(text, "\0\0\xFE\xFF", 4)) return "UTF-32";
    if (StartsWith(text, "\xFF\xFE", 2) || StartsWith(text, "\xFE\xFF", 2)) return "UTF-16";
    if (text.size() < 4) return "";
    // 'z' a zero byte, 'v' a visible ASCII character, '?' anything else.
    std::string shape;
    for (std::size_t i = 0; i < 4; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        shape += c == 0 ? 'z' : (c == '\t' || (c >= 32 && c < 127)) ? 'v' : '?';
    }
    if (shape == "vzzz" || shape == "zzzv") return "UTF-32";
    if (shape == "vzvz" || shape == "zvzv") return "UTF-16";
    return "";
}

bool IsDirectory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

TIniFile::TIniFile(std::string fileName) : FFileName(std::move(fileName))
{
    std::string text;
    try {
        text = ReadWholeFile(FFileName);
    } catch (const EInOutError& e) {
        FErrorCode = e.ErrorCode;
        // A folder on the path that is a file reads as missing too, as it does for every file.
        FState = e.ErrorCode == ENOENT || e.ErrorCode == ENOTDIR ? TState::Missing : TState::Unreadable;
        // Some systems refuse to open a folder as "access denied".
        if (FState == TState::Unreadable && IsDirectory(FFileName)) FErrorCode = EISDIR;
        return;
    }
    FWideEncoding = WideEncodingOf(text);
    // Read as bytes, such a text would give sections with zero bytes in every name.
    if (!FWideEncoding.empty()) return;
    FByteOrderMark = StartsWith(text, Utf8ByteOrderMark, 3);
    Parse(FByteOrderMark ? text.substr(3) : text);
}

std::string TIniFile::ReadErrorText() const
{
    return FState == TState::Unreadable ? std::strerror(FErrorCode) : "";
}

void TIniFile::Parse(const std::string& text)
{
    int current = -1;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // A line ends at LF, CR LF or a CR alone (classic Mac OS).
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        std::size_t next = end;
        if (next < text.size())
            next += text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n' ? 2 : 1;
        std::string line = text.substr(pos, end - pos);
        std::string name;
        if (SectionHeader(line, name)) {
            FSections.push_back({name, FLines.size()});
            current = static_cast<int>(FSections.size()) - 1;
            FFirstSection.emplace(ToUpperAscii(name), current);  // a later duplicate does not replace it
        }
        FLines.push_back({line, current});
        pos = next;
    }
}

std::vector<std::string> TIniFile::ReadSections() const
{
    std::vector<std::string> names;
    names.reserve(FSections.size());
    for (const TEntry& e : FSections) names.push_back(e.Name);
    return names;
}

int TIniFile::FirstSectionIndex(const std::string& section) const
{
    auto found = FFirstSection.find(ToUpperAscii(section));
    return found == FFirstSection.end() ? -1 : found->second;
}

long TIniFile::FindKeyLine(int sectionIndex, const std::string& key, std::string* value) const
{
    if (sectionIndex < 0) return -1;
    for (std::size_t i = FSections[sectionIndex].LineIndex + 1;
         i < FLines.size() && FLines[i].SectionIndex == sectionIndex; ++i) {
        std::string k, v;
        if (KeyLine(FLines[i].Text, k, v) && EqualsIgnoringAsciiCase(k, key)) {
            if (value) *value = v;
            return static_cast<long>(i);
        }
    }
    return -1;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const
{
    std::string value;
    if (FindKeyLine(FirstSectionIndex(section), key, &value) < 0) return defaultValue;
    return value;
}

std::int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key,
                                   std::int32_t defaultValue) const
{
    // A missing key reads as an empty string, which is no valid number and so also leads to the
    // default.
    return StrToIntDef(ReadString(section, key, ""), defaultValue);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const
{
    // Only numbers count: "true" is malformed as an integer and gives the default, while "2" gives
    // true.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    // Rewritten from what was read, a text that was not decoded would be lost.
    if (!FWideEncoding.empty())
        throw EInOutError(FFileName + " is " + FWideEncoding + " text, which is not rewritten", EILSEQ);
    // Work on a copy so that a failed write leaves this object as it was.
    std::vector<TLine> lines = FLines;
    std::vector<TEntry> sections = FSections;
    int s = FirstSectionIndex(section);
    long k = FindKeyLine(s, key, nullptr);
    if (k >= 0) {
        lines[k].Text = key + "=" + value;
    } else if (s >= 0) {
        std::size_t at = sections[s].LineIndex + 1;
        while (at < lines.size() && lines[at].SectionIndex == s) ++at;
        // Keep the new key before trailing empty lines of the section.
        while (at > sections[s].LineIndex + 1 && Trim(lines[at - 1].Text).empty()) --at;
        lines.insert(lines.begin() + static_cast<long>(at), TLine{key + "=" + value, s});
        for (TEntry& e : sections)
            if (e.LineIndex >= at) ++e.LineIndex;
    } else {
        sections.push_back({section, lines.size()});
        int idx = static_cast<int>(sections.size()) - 1;
        lines.push_back({"[" + section + "]", idx});
        lines.push_back({key + "=" + value, idx});
    }
    std::string text = FByteOrderMark ? Utf8ByteOrderMark : "";
    for (const TLine& l : lines) text += l.Text + "\r\n";
    WriteWholeFile(FFileName, text);
    if (s < 0) FFirstSection.emplace(ToUpperAscii(section), static_cast<int>(sections.size()) - 1);
    FLines = std::move(lines);
    FSections = std::move(sections);
}

std::vector<std::string> TIniFile::ReadSectionKeys(std::size_t sectionNumber) const
{
    std::vector<std::string> keys;
    // A number beyond the last section gives an empty list.
    if (sectionNumber >= FSections.size()) return keys;
    const int index = static_cast<int>(sectionNumber);
    for (std::size_t i = FSections[sectionNumber].LineIndex + 1;
         i < FLines.size() && FLines[i].SectionIndex == index; ++i) {
        std::string k, v;
        if (KeyLine(FLines[i].Text, k, v)) keys.push_back(k);
    }
    return keys;
}
