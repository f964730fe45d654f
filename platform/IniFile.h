#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// A small reader and writer of ini files ("[section]" lines, "key=value" lines).
// Section and key names match regardless of ASCII case; a name that occurs more than once
// is listed each time, and its first occurrence supplies the keys. Values come back
// without surrounding blanks. Lines end in LF, CR LF or CR alone; a UTF-8 byte order mark
// before the first line is skipped (and written back). A missing or unreadable file reads as
// empty; State tells the two apart for callers to whom the difference matters.
class TIniFile {
public:
    enum class TState {
        Read,        // the file was read (it may still hold no section)
        Missing,     // no such file (or a folder on its path is missing or no folder)
        Unreadable,  // the file is there but could not be read: see ReadErrorText
    };

    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return FFileName; }
    TState State() const { return FState; }
    // Why an unreadable file could not be read, in words ("Permission denied", "Is a directory").
    std::string ReadErrorText() const;
    // "UTF-16" or "UTF-32" when the text is in such an encoding, which this reader does not
    // decode: the file then reads as empty. "" otherwise.
    std::string WideEncoding() const { return FWideEncoding; }

    // Whether a section of that name is there (regardless of case).
    bool HasSection(const std::string& section) const { return FirstSectionIndex(section) >= 0; }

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
    // rewrites the file; other lines are kept as they are. Raises EInOutError on failure, and
    // for a text in a wide encoding, which it would lose.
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
    TState FState = TState::Read;
    int FErrorCode = 0;  // errno of an unreadable file
    std::string FWideEncoding;
    bool FByteOrderMark = false;  // the text started with a UTF-8 byte order mark
    std::vector<TLine> FLines;
    std::vector<TEntry> FSections;
    // Upper-cased section name -> index of its first section, so that a lookup does not scan
    // every section (a configuration may hold many thousands of parts).
    std::unordered_map<std::string, int> FFirstSection;
};
