// Reading a PDB file into the structure tree.

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/DecompressingReader.h"
#include "platform/FileIO.h"
#include "platform/HeapAdvice.h"
#include "platform/MappedFile.h"
#include "structure/uAtomFiling.h"
#include "structure/uCifReader.h"
#include "structure/uPDBErrors.h"
#include "structure/uPDBStructure.h"
#include "structure/uPdbLines.h"
#include "structure/uStructureFormat.h"

namespace {

constexpr TErrorClass PdbError = RaiseAs<EPdbException>;

// The charge columns 79-80. Blanks only (or nothing) is no charge. The usual PDB form is a
// digit followed by its sign ("2+", "1-"); the signed form ("+2", "-1") is read as an integer.
std::int8_t ParseCharge(std::string_view field, bool raiseOnError)
{
    char kept[2];
    std::size_t n = 0;
    for (char c : field)
        if (c != ' ' && n < sizeof kept) kept[n++] = c;  // the field is at most two columns
    const std::string_view text(kept, n);
    if (text.empty()) return 0;
    std::int32_t value;
    if (text.size() == 2 && text[0] >= '0' && text[0] <= '9' && (text[1] == '+' || text[1] == '-'))
        value = text[1] == '-' ? -(text[0] - '0') : text[0] - '0';
    else
        value = ParseIntField(text, PdbError, raiseOnError);
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) & 0xFFu));
}

}  // namespace

namespace {

// Reads a field that the check never uses. Without unused a malformed one raises as every field
// does; with it, it is noted there and, when unused->ReadAsZero, read as 0.
template <class Read>
auto UnusedField(const char* name, std::string_view text, TUnusedFieldReading* unused, Read read)
    -> decltype(read(true))
{
    if (!unused) return read(false);
    try {
        // Raising is how a malformed field shows itself here, also where RaiseOnError is off.
        return read(true);
    } catch (const Exception&) {
        if (unused->Field.empty()) {
            unused->Field = name;
            unused->Text = std::string(text);
            unused->FieldLineIndex = unused->LineIndex;
        }
        if (!unused->ReadAsZero) throw;
        ++unused->Count;
        return decltype(read(true)){};
    }
}

}  // namespace

namespace {

// A field of the fixed-column records: its name, columns and what its text must be.
struct TRecordField {
    const char* Name;
    std::size_t First;
    std::size_t Last;
    const char* Expected;
};

constexpr TRecordField SerialField{"serial number", 7, 11, "an integer"};
constexpr TRecordField ResidueNumberField{"residue number", 23, 26, "an integer"};
constexpr TRecordField XField{"x coordinate", 31, 38, "a number"};
constexpr TRecordField YField{"y coordinate", 39, 46, "a number"};
constexpr TRecordField ZField{"z coordinate", 47, 54, "a number"};
constexpr TRecordField OccupancyField{"occupancy", 55, 60, "a number with 2 decimals"};
constexpr TRecordField TempFactorField{"temperature factor", 61, 66, "a number with 2 decimals"};
constexpr TRecordField ChargeField{"charge", 79, 80, "a charge (as 2+ or -1)"};
constexpr TRecordField ModelNumberField{"model number", 11, 14, "an integer"};

// A malformed field, raised again naming the field, its columns (First to last) and its text,
// whatever the parser raised. Kept out of line: the readers call it only on a failure.
[[noreturn]] [[gnu::noinline]] void RaiseMalformed(const TRecordField& field, std::string_view line,
                                                   std::size_t last)
{
    const std::string columns = "columns " + std::to_string(field.First) + "-" + std::to_string(last);
    if (line.size() < field.First)
        throw EPdbException(std::string(field.Name) + " (" + columns +
                            ") is missing: the line ends at column " + std::to_string(line.size()));
    throw EPdbException(std::string(field.Name) + " '" + std::string(FieldOf(line, field.First, last)) +
                        "' (" + columns + ") is not " + field.Expected);
}

}  // namespace

TAtom* TAtomList::AddAtom(std::string_view line, bool raiseOnError, TUnusedFieldReading* unused)
{
    auto atom = std::make_unique<TAtom>();
    atom->Owner = this;
    // Lenient reading raises to see a malformed field; strict reading keeps RaiseOnError.
    auto raises = [&](bool noting) { return raiseOnError || (noting && unused->ReadAsZero); };
    // One handler for the whole record names the field being read: no cost per field.
    const TRecordField* reading = &SerialField;
    try {
        // Fields are read in this order so that of several malformed fields the first is reported.
        const std::string_view serial = FieldOf(line, 7, 11);
        atom->Serial = UnusedField(SerialField.Name, serial, unused, [&](bool n) {
            return ParseHybrid36Field(serial, 5, PdbError, raises(n));
        });
        atom->AtomName = FieldOf(line, 13, 16);
        atom->Element = AfterLastBlank(FieldOf(line, 77, 78));
        reading = &XField;
        atom->X = ParseDigitsField(FieldOf(line, 31, 38), PdbError, raiseOnError);
        reading = &YField;
        atom->Y = ParseDigitsField(FieldOf(line, 39, 46), PdbError, raiseOnError);
        reading = &ZField;
        atom->Z = ParseDigitsField(FieldOf(line, 47, 54), PdbError, raiseOnError);
        reading = &OccupancyField;
        const std::string_view occupancy = FieldOf(line, 55, 60);
        atom->Occupancy = UnusedField(OccupancyField.Name, occupancy, unused, [&](bool n) {
            return ParseRealField(occupancy, 2, PdbError, raises(n));
        });
        reading = &TempFactorField;
        const std::string_view tempFactor = FieldOf(line, 61, 66);
        atom->TempFactor = UnusedField(TempFactorField.Name, tempFactor, unused, [&](bool n) {
            return ParseRealField(tempFactor, 2, PdbError, raises(n));
        });
        atom->AltLoc = ColumnOf(line, 17);
        reading = &ChargeField;
        const std::string_view charge = FieldOf(line, 79, 80);
        atom->Charge = UnusedField(ChargeField.Name, charge, unused,
                                   [&](bool n) { return ParseCharge(charge, raises(n)); });
    } catch (const Exception&) {
        RaiseMalformed(*reading, line, reading->Last);
    }
    return Add(std::move(atom));
}

namespace {

// The line that starts at P, in text that goes on to End: where its text ends (at CR, LF, NUL or
// End) and where the next line starts (after LF, CR or CR LF). A NUL ends the whole text.
struct TLineCut {
    const char* TextEnd;
    const char* Next;
    bool TextEnds;  // at a NUL
};

// The first CR, LF or NUL at or after P, or End: the plain rule, sixteen characters at a time
// where SSE2 is there. One pass finds all three (a memchr for each would read the text thrice).
const char* FindLineEnd(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i nul = _mm_setzero_si128();
    for (; end - p >= 16; p += 16) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chars, lf), _mm_cmpeq_epi8(chars, cr)),
                                          _mm_cmpeq_epi8(chars, nul));
        const int found = _mm_movemask_epi8(hits);
        if (found != 0) return p + __builtin_ctz(static_cast<unsigned>(found));
    }
#endif
    while (p < end && *p != '\n' && *p != '\r' && *p != '\0') ++p;
    return p;
}

TLineCut CutLine(const char* p, const char* end)
{
    const char* textEnd = FindLineEnd(p, end);
    if (textEnd == end) return {end, end, false};
    if (*textEnd == '\0') return {textEnd, end, true};
    const char* next = textEnd + 1;
    if (*textEnd == '\r' && next < end && *next == '\n') ++next;
    return {textEnd, next, false};
}

// Cuts text that arrives in pieces into lines: a line ends at CR, LF or CR LF, the last line
// needs no line end, and a NUL ends the text. A line that runs across pieces grows as the open
// line of the list, so no line is ever copied twice.
class TLineSplitter {
public:
    explicit TLineSplitter(TTextLineList& lines) : FLines(lines) {}

    void Feed(std::string_view piece)
    {
        if (FEnded) return;
        const char* p = piece.data();
        const char* const end = p + piece.size();
        if (FAfterCR && p < end) {
            if (*p == '\n') ++p;  // the LF of a CR LF split between pieces
            FAfterCR = false;
        }
        while (p < end) {
            const TLineCut cut = CutLine(p, end);
            FLines.AppendToOpenLine(std::string_view(p, static_cast<std::size_t>(cut.TextEnd - p)));
            FEnded = cut.TextEnds;
            // The line goes on in the next piece, or the text has ended and Finish ends the line.
            if (cut.TextEnd == end || FEnded) return;
            FLines.EndLine();
            FAfterCR = *cut.TextEnd == '\r' && cut.TextEnd + 1 == end;  // its LF may open the next piece
            p = cut.Next;
        }
    }

    // The last line needs no line end; an empty open line is no line.
    void Finish()
    {
        if (FLines.OpenLineSize() > 0) FLines.EndLine();
    }

private:
    TTextLineList& FLines;
    bool FAfterCR = false;
    bool FEnded = false;
};

// Cuts the whole of Text into lines by the same rules, as lines that Lines borrows from Text
// (kept alive by keeper) without copying them.
void CutBorrowedLines(TTextLineList& lines, std::shared_ptr<const void> keeper, std::string_view text)
{
    // A standard record is 80 characters and a line end.
    lines.Borrow(std::move(keeper), text, text.size() / 81 + 64);
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* p = begin; p < end;) {
        const TLineCut cut = CutLine(p, end);
        if (cut.TextEnds) {
            // The line before the NUL is the last; an empty one is no line.
            if (cut.TextEnd > p) lines.EndBorrowedLine(static_cast<std::size_t>(cut.TextEnd - begin));
            return;
        }
        p = cut.Next;
        lines.EndBorrowedLine(static_cast<std::size_t>(p - begin));
    }
}

// Reads the file in pieces (gzip data decompressed on the way) and finds its format from the
// first characters. PDB text goes straight into the line list, so the raw text is never held
// whole next to its lines; mmCIF text is kept whole in cifText for its reader. Open and read
// failures raise the platform's file error.
TStructureFormat ReadFileLines(const std::string& fileName, TTextLineList& lines, std::string& cifText)
{
    errno = 0;
    std::FILE* f = std::fopen(fileName.c_str(), "rb");
    if (!f) throw InOutError(errno ? errno : EIO);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(f, &std::fclose);
    TDecompressingReader input(f);
    std::vector<char> buffer(1 << 16);
    std::string head;  // the first pieces, until the format is known
    TStructureFormatScan scan;
    std::size_t n;
    do {
        n = input.Read(buffer.data(), buffer.size());
        head.append(buffer.data(), n);
    } while (!scan.Decide(head, n == 0));
    const TStructureFormat format = scan.Format();
    if (format == TStructureFormat::Cif) {
        cifText = std::move(head);
        while ((n = input.Read(buffer.data(), buffer.size())) > 0) cifText.append(buffer.data(), n);
        return format;
    }
    struct stat st {};
    if (!input.Compressed() && ::fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        // The text without its line ends fits the file's size; a standard record is 80 + LF.
        // A little room for short records (TER, END) spares a doubling of the line starts,
        // which would hold the old and the new array at once.
        const auto size = static_cast<std::size_t>(st.st_size);
        lines.reserve(size / 80 + 64, size);
    }
    TLineSplitter splitter(lines);
    splitter.Feed(head);
    std::string().swap(head);  // a long run of blanks before the first record is held once
    while ((n = input.Read(buffer.data(), buffer.size())) > 0)
        splitter.Feed(std::string_view(buffer.data(), n));
    splitter.Finish();
    return format;
}

}  // namespace

void TProtein::Load()
{
    if (!FileExists(FileName)) return;
    CurrentModel = 1;
    Lines.clear();
    // A plain file is mapped and read in place; a compressed one, or one that cannot be mapped,
    // is read in pieces.
    if (auto mapped = TMappedFile::Open(FileName); mapped && !StartsWithGzipMagic(mapped->Text())) {
        const std::string_view text = mapped->Text();
        ReadWholeText(text, std::move(mapped));
        return;
    }
    std::string cifText;
    Format = ReadFileLines(FileName, Lines, cifText);
    if (Format == TStructureFormat::Cif)
        ReadCifStructure(cifText, *this);
    else
        ReadLines();
}

void TProtein::LoadFromText(std::string_view text)
{
    CurrentModel = 1;
    Lines.clear();
    ReadWholeText(text, nullptr);
}

void TProtein::ReadWholeText(std::string_view text, std::shared_ptr<const void> keeper)
{
    bool decided;
    Format = FormatOfText(text, true, decided);
    if (Format == TStructureFormat::Cif) {
        ReadCifStructure(text, *this);
        return;
    }
    if (keeper) {
        CutBorrowedLines(Lines, std::move(keeper), text);
    } else {
        Lines.reserve(text.size() / 81 + 1, text.size());
        TLineSplitter splitter(Lines);
        splitter.Feed(text);
        splitter.Finish();
    }
    ReadLines();
}

void TProtein::ReadLines()
{
    // The tree of a large file is many small blocks: the heap grows for them in huge pages.
    AdviseHugePagesForHeapGrowth();
    const bool readAsZero = UnusedFields.ReadAsZero;
    UnusedFields = TUnusedFieldReading{};  // what this read meets
    UnusedFields.ReadAsZero = readAsZero;
    std::size_t i = 0;
    try {
        ReadLinesFrom(i);
    } catch (EPdbException& e) {
        e.LineNumber = static_cast<std::int64_t>(i) + 1;  // so the message can name the line
        throw;
    }
}

void TProtein::ReadLinesFrom(std::size_t& i)
{
    for (; i < Lines.size(); ++i) {
        const std::string_view line = Lines[i];
        if (line.size() < 6) continue;
        const std::string_view record = line.substr(0, 6);
        const auto lineIndex = static_cast<std::int32_t>(i);
        UnusedFields.LineIndex = lineIndex;
        if ((i & 4095) == 0) AdviseHugePagesForHeapGrowth();
        if (record == "ATOM  ")
            ReadAtomRecord(line, lineIndex);
        else if (record == "HETATM")
            ReadHetAtomRecord(line, lineIndex);
        else if (record == "MODEL ")
            ReadModelRecord(line);
        // "ENDMDL" and every other record change nothing.
    }
}

void TProtein::ReadModelRecord(std::string_view line)
{
    // The number stands in columns 11-14; a number of five digits or more goes on past column 14
    // (MODEL 10000), and is read whole so that models 10000 and 1000 stay apart.
    std::size_t last = ModelNumberField.Last;
    if (ColumnOf(line, last) != ' ')
        while (last < 80 && ColumnOf(line, last + 1) != ' ') ++last;
    try {
        CurrentModel = ParseIntField(FieldOf(line, ModelNumberField.First, last), PdbError, RaiseOnError);
    } catch (const Exception&) {
        RaiseMalformed(ModelNumberField, line, last);
    }
}

void TProtein::ReadAtomRecord(std::string_view line, std::int32_t lineIndex)
{
    TModel* model = FindOrAddModel();
    TChain* chain = model->FindOrAddChain(ColumnOf(line, 22));
    const std::string_view residueName = AfterLastBlank(FieldOf(line, 18, 20));
    std::int32_t residueNumber = 0;
    try {
        residueNumber = ParseHybrid36Field(FieldOf(line, 23, 26), 4, PdbError, RaiseOnError);
    } catch (const Exception&) {
        RaiseMalformed(ResidueNumberField, line, ResidueNumberField.Last);
    }
    const char insertionCode = ColumnOf(line, 27);
    TResidue* residue = chain->FindOrAddResidue(residueName, residueNumber, insertionCode);
    TAtom* atom = residue->AddAtom(line, RaiseOnError, &UnusedFields);
    atom->LineIndex = lineIndex;
    atom->Protein = this;
}

void TProtein::ReadHetAtomRecord(std::string_view line, std::int32_t lineIndex)
{
    // A modified amino acid stands in its chain like the residues of ATOM records; water,
    // ligands and ions go to the model's hetero atoms. The records of one group follow each
    // other, so the last name's answer is kept.
    const std::string_view residueName = AfterLastBlank(FieldOf(line, 18, 20));
    if (residueName != FLastHetName) {
        FLastHetName.assign(residueName);
        FLastHetNameInChain = FiledIntoChain(true, residueName);
    }
    if (FLastHetNameInChain)
        ReadAtomRecord(line, lineIndex);
    else
        FindOrAddModel()->HetAtoms->AddAtom(line, RaiseOnError, &UnusedFields);
}
