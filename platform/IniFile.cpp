/*
 * Keeps an ini file in memory as its list of lines, each tagged with the section it belongs to,
 * next to a list of section headers and a map from upper-cased name to first header. Parse fills
 * all three from the constructor; lookups go from the map to the header line and scan forward from
 * there. WriteString edits copies of the lists, writes the file and only then takes the copies
 * over, so memory and disk change together. Line indexes in the section list must follow every
 * insertion.
 */
#include "platform/IniFile.h"

#include <cerrno>
#include <fstream>
#include <sstream>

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

char Upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperText(std::string s)
{
    for (char& c : s) c = Upper(c);
    return s;
}

bool SameText(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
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

}  // namespace

TIniFile::TIniFile(std::string fileName) : FFileName(std::move(fileName))
{
    std::string text;
    if (TryReadWholeFile(FFileName, text)) Parse(text);
}

void TIniFile::Parse(const std::string& text)
{
    // Lines before the first header carry -1, so no section lookup reaches them.
    int current = -1;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        // A last line without a line end is still taken, while a final line end does not produce
        // an extra empty line.
        std::size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string name;
        if (SectionHeader(line, name)) {
            // The header itself is appended to FLines further down, so the present size is the
            // index it will get.
            FSections.push_back({name, FLines.size()});
            current = static_cast<int>(FSections.size()) - 1;
            FFirstSection.emplace(UpperText(name), current);  // a later duplicate does not replace it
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
    auto found = FFirstSection.find(UpperText(section));
    return found == FFirstSection.end() ? -1 : found->second;
}

long TIniFile::FindKeyLine(int sectionIndex, const std::string& key, std::string* value) const
{
    if (sectionIndex < 0) return -1;
    // The lines of one section stand together, so the scan ends at the first line with another
    // section number. The first matching key wins.
    for (std::size_t i = FSections[sectionIndex].LineIndex + 1;
         i < FLines.size() && FLines[i].SectionIndex == sectionIndex; ++i) {
        std::string k, v;
        if (KeyLine(FLines[i].Text, k, v) && SameText(k, key)) {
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
    // Work on a copy so that a failed write leaves this object as it was.
    std::vector<TLine> lines = FLines;
    std::vector<TEntry> sections = FSections;
    int s = FirstSectionIndex(section);
    // With no such section s is -1, the search returns -1 as well, and the last branch below adds
    // both header and key.
    long k = FindKeyLine(s, key, nullptr);
    if (k >= 0) {
        // The whole line is replaced, so the key takes the caller's spelling and blanks around "="
        // are lost.
        lines[k].Text = key + "=" + value;
    } else if (s >= 0) {
        // First runs to one past the section's last line, then steps back over blank lines but
        // never above the line after the header. With the header at 4, a key at 5, a blank line at
        // 6 and the next header at 7, the new key goes in at 6.
        std::size_t at = sections[s].LineIndex + 1;
        while (at < lines.size() && lines[at].SectionIndex == s) ++at;
        // Keep the new key before trailing empty lines of the section.
        while (at > sections[s].LineIndex + 1 && Trim(lines[at - 1].Text).empty()) --at;
        lines.insert(lines.begin() + static_cast<long>(at), TLine{key + "=" + value, s});
        // Headers at or behind the insertion point have moved down by one; in the example the next
        // header goes from 7 to 8. Without this, later lookups would start at the wrong line.
        for (TEntry& e : sections)
            if (e.LineIndex >= at) ++e.LineIndex;
    } else {
        sections.push_back({section, lines.size()});
        int idx = static_cast<int>(sections.size()) - 1;
        lines.push_back({"[" + section + "]", idx});
        lines.push_back({key + "=" + value, idx});
    }
    std::string text;
    // Every line is written with CR LF, whatever line end it was read with.
    for (const TLine& l : lines) text += l.Text + "\r\n";
    // This may raise, so it comes before any member is changed.
    WriteWholeFile(FFileName, text);
    // A new section is appended last, so the indexes already in the map remain valid.
    if (s < 0) FFirstSection.emplace(UpperText(section), static_cast<int>(sections.size()) - 1);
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
