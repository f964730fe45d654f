#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// A small reader and writer of ini files ("[section]" lines, "key=value" lines).
// Section and key names match regardless of ASCII case; a name that occurs more than once
// is listed each time, and its first occurrence supplies the keys. Values come back
// without surrounding blanks. A missing or unreadable file reads as empty.
class TIniFile {
public:
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return FFileName; }

    // Section names in file order, exactly as written between the brackets.
    std::vector<std::string> ReadSections() const;

    // The key names of one occurrence of a section (its number in ReadSections), in file order.
    std::vector<std::string> ReadSectionKeys(std::size_t sectionNumber) const;

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    // Malformed, empty or missing values give the default.
    std::int32_t ReadInteger(const std::string& section, const std::string& key,
                             std::int32_t defaultValue) const;
    // An integer that is not 0.
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;

    // Sets the key in the first section of that name (added at the end when missing) and
    // rewrites the file; other lines are kept as they are. Raises EInOutError on failure.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);

private:
    struct TLine {
        std::string Text;  // the line as read, without its line end
        int SectionIndex;  // index into FSections of the section the line belongs to, -1 before any
    };
    struct TEntry {
        std::string Name;
        std::size_t LineIndex;  // index of the "[name]" line
    };

    void Parse(const std::string& text);
    int FirstSectionIndex(const std::string& section) const;
    // Line index of the key inside section number sectionIndex, or -1.
    long FindKeyLine(int sectionIndex, const std::string& key, std::string* value) const;

    std::string FFileName;
    std::vector<TLine> FLines;
    std::vector<TEntry> FSections;
    // Upper-cased section name -> index of its first section, so that a lookup does not scan
    // every section (a configuration may hold many thousands of parts).
    std::unordered_map<std::string, int> FFirstSection;
};
