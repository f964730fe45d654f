// libFuzzer target: the configuration reader and writer. Input: section, key and value, then
// the file's text, separated by NUL bytes. A value written with WriteString reads back the
// same, from this object and from a fresh read of the file; the other sections keep their
// values and the section list only grows by the new section. A text in a wide encoding is
// refused and left alone.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/FileIO.h"
#include "platform/IniFile.h"

namespace {

void Check(bool condition)
{
    if (!condition) std::abort();
}

std::string FilePath()
{
    // Never destroyed: the exit handler that removes the file still needs it.
    static const std::string* const path =
        new std::string(std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                        "/colmark-fuzz-ini-" + std::to_string(::getpid()) + ".ini");
    return *path;
}

void RemoveFile()
{
    ::unlink(FilePath().c_str());
}

bool Blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

bool SameText(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

// Names and values that a single "key=value" line under "[section]" can carry.
bool Writable(const std::string& section, const std::string& key, const std::string& value)
{
    if (section.find_first_of("]\r\n") != std::string::npos) return false;
    if (key.empty() || Blank(key.front()) || Blank(key.back()) || key[0] == ';' || key[0] == '#' ||
        key[0] == '[' || key.find_first_of("=\r\n") != std::string::npos)
        return false;
    if (!value.empty() && (Blank(value.front()) || Blank(value.back()))) return false;
    return value.find_first_of("\r\n") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        std::size_t nul = input.find('\0', at);
        if (nul == std::string::npos) return 0;
        fields.push_back(input.substr(at, nul - at));
        at = nul + 1;
    }
    const std::string &section = fields[0], &key = fields[1], &value = fields[2];
    if (!Writable(section, key, value)) return 0;
    static const bool cleanup = std::atexit(RemoveFile) == 0;
    (void)cleanup;
    WriteWholeFile(FilePath(), input.substr(at));

    TIniFile before(FilePath());
    if (!before.WideEncoding().empty()) {
        // Not decoded, so never rewritten: the write is refused and the file stays as it was.
        bool refused = false;
        try {
            TIniFile(FilePath()).WriteString(section, key, value);
        } catch (const EInOutError&) {
            refused = true;
        }
        Check(refused && ReadWholeFile(FilePath()) == input.substr(at));
        return 0;
    }
    std::vector<std::string> sections = before.ReadSections();
    std::vector<std::string> others;
    for (const std::string& s : sections)
        if (!SameText(s, section) && others.size() < 32) others.push_back(s);
    const std::vector<std::string> keys{key, "chain", "model", "pdb_file"};
    std::vector<std::string> otherValues;
    for (const std::string& s : others)
        for (const std::string& k : keys) otherValues.push_back(before.ReadString(s, k, "\x01missing"));

    TIniFile ini(FilePath());
    ini.WriteString(section, key, value);
    Check(ini.ReadString(section, key, "\x01missing") == value);
    TIniFile after(FilePath());
    Check(after.ReadString(section, key, "\x01missing") == value);
    std::vector<std::string> sectionsAfter = after.ReadSections();
    bool known = false;
    for (const std::string& s : sections) known = known || SameText(s, section);
    if (!known) sections.push_back(section);
    Check(sectionsAfter == sections);
    std::size_t i = 0;
    for (const std::string& s : others)
        for (const std::string& k : keys) Check(after.ReadString(s, k, "\x01missing") == otherValues[i++]);
    return 0;
}
