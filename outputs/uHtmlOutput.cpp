/*
 * Builds one web page from the recorded run and writes it to a file. WriteOutput calls PageText,
 * which copies the page template and replaces its markers; the DATA marker brings in DataJson, the
 * whole run as one JSON object. Text is escaped by where it goes: AppendJsonString for data,
 * HtmlText for the title, CommentText for the library's license and ScriptElementText for script
 * code. The run and its parts must be fully recorded before WriteOutput, because everything is
 * read from them at that point.
 */
#include "outputs/uHtmlOutput.h"

#include <cstdio>
#include <string_view>

#include "alignment/uColumnScores.h"
#include "alignment/uNamedRowLoad.h"
#include "check/uMessages.h"
#include "outputs/uPageRows.h"
#include "outputs/uPageStructure.h"
#include "outputs/uPageStructureFiles.h"
#include "outputs/uScoredParts.h"
#include "outputs/uWebAssets.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"
#include "platform/Version.h"
#include "structure/uPDBStructure.h"

namespace {

void AppendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '<':
                out += "\\u003c";
                break;
            case '>':
                out += "\\u003e";
                break;
            case '&':
                out += "\\u0026";
                break;
            default:
                if (c < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                } else if (c == 0xE2 && i + 2 < text.size() &&
                           static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                           (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xA8) {
                    // The bytes E2 80 A8 and E2 80 A9 are U+2028 and U+2029, which older
                    // JavaScript takes for line ends inside a string literal. The mask 0xFE lets
                    // both last bytes through.
                    out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
                    // The two following bytes belong to the character just written; the loop's own
                    // step passes the first.
                    i += 2;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

std::string Json(std::string_view text)
{
    std::string out;
    AppendJsonString(out, text);
    return out;
}

// Text for a JavaScript comment: "*/" would end it early.
std::string CommentText(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '*' && i + 1 < text.size() && text[i + 1] == '/') out += ' ';
    }
    return out;
}

// The library's text made safe inside a <script> element (a minified library has no
// "</script" or "<!--" today; this keeps it that way for every version).
std::string ScriptElementText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // At the last character i + 1 equals the size, for which substr gives an empty view
        // instead of throwing, so a final '<' is copied as it is.
        if (text[i] == '<' && (text.substr(i + 1, 1) == "/" || text.substr(i + 1, 3) == "!--")) {
            // Inside a JavaScript string or regular expression \x3c still means '<', while the
            // HTML parser no longer sees a tag or comment begin.
            out += "\\x3c";
            continue;
        }
        out += text[i];
    }
    return out;
}

// Each input character is looked at once, so the '&' of an entity just written is not escaped
// again. Single quotes stay, which suits element text and double-quoted attributes.
std::string HtmlText(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The column scores when the run asks for them (a score file or color_by) and has every row:
// {"structural":B,"colorBy":"…","packed":"…"}, else null; the page opens in color_by's scheme.
// Packed: three lines (APDB, iRMSD, conservation), each column's value as the score file prints
// it, comma-separated, empty where undefined, in gzip and base64 as the rows. Structural: some
// column has an APDB value (that needs residues of two structures in different rows).
std::string ScoresJson(const TRunInfo& run, const std::vector<TRecordedPart>& parts)
{
    if (!run.ScoresAsked || !run.EveryRow) return "null";
    const TColumnScores scores = RunColumnScores(*run.EveryRow, parts, true);
    std::string apdb, irmsd, jsd;
    bool structural = false;
    for (std::size_t c = 0; c < scores.Columns.size(); ++c) {
        const TColumnScore& column = scores.Columns[c];
        // The comma depends on the column's position and not on whether it has a value. An
        // undefined middle column of three thus leaves "a,,b", and the values stay in step with
        // their columns.
        if (c) {
            apdb += ',';
            irmsd += ',';
            jsd += ',';
        }
        structural = structural || column.Apdb.has_value();
        apdb += ScoreText(column.Apdb, 2);
        irmsd += ScoreText(column.Irmsd, 4);
        jsd += ScoreText(column.Jsd, 5);
    }
    // The packed text goes between quotes without Json, since the base64 alphabet holds no
    // character that needs escaping.
    return std::string("{\"structural\":") + (structural ? "true" : "false") +
           ",\"colorBy\":" + Json(run.ColorBy) + ",\"packed\":\"" +
           GzipBase64(apdb + '\n' + irmsd + '\n' + jsd + '\n') + "\"}";
}

}  // namespace

std::string JsonString(const std::string& text)
{
    return Json(text);
}

THtmlOutput::THtmlOutput(std::string fileName) : FFileName(std::move(fileName)) {}

std::string THtmlOutput::DataJson() const
{
    // Several structure files: each in the view, the first where a single one stands.
    const std::vector<TStructureFile> files = StructureFilesOf(AllParts());
    const bool severalFiles = files.size() > 1;
    // With one file or none the list still gets one entry, made from the run's own structure, so
    // front() below has something to refer to.
    std::vector<TPageStructure> pages =
        severalFiles ? PageStructuresOf(files) : std::vector<TPageStructure>{PageStructureOf(Run().Protein)};
    const std::vector<std::int32_t> fileOfPart = FileOfParts(AllParts(), files);
    const TPageStructure& structure = pages.front();
    std::string out = "{\"pdbFile\":" + Json(Run().PdbFileName) +
                      ",\"alignmentFile\":" + Json(Run().AlignmentFileName) +
                      ",\"unionName\":" + Json(Run().UnionName) +
                      ",\"columnCount\":" + std::to_string(Run().ColumnCount) + ",\"parts\":[";
    for (std::size_t p = 0; p < AllParts().size(); ++p) {
        const TRecordedPart& part = AllParts()[p];
        const TPartInfo& info = part.Info;
        // Positions count from 1 and the page's index from 0: a chain found in the first model
        // gives 0. Where no chain was found the index is -1.
        const std::int32_t modelIndex = info.FoundChainId.empty() ? -1 : info.FoundModelPosition - 1;
        // The index comes from FileOfParts and is used unchecked, so pages must keep the order of
        // files.
        const TPageStructure& own = severalFiles ? pages[static_cast<std::size_t>(fileOfPart[p])] : structure;
        if (p) out += ',';
        out += "{\"label\":" + Json(info.Label) + ",\"row\":" + Json(info.RowName) +
               ",\"model\":" + std::to_string(info.ModelNumber) + ",\"chain\":" + Json(info.ChainId) +
               ",\"foundChain\":" + Json(info.FoundChainId) +
               ",\"viewChain\":" + Json(own.ViewChain(info.FoundChainId)) +
               ",\"modelIndex\":" + std::to_string(modelIndex) +
               ",\"ok\":" + (part.Finished ? "true" : "false") + ",\"failure\":" + Json(part.Failure);
        // The key is present only with several files, as is structureFiles below; the number is an
        // index into that same list of files.
        if (severalFiles) out += ",\"file\":" + std::to_string(fileOfPart[p]);
        const TPartSummary& s = part.Summary;
        out += ",\"summary\":{\"chainResidues\":" + std::to_string(s.ChainResidues) +
               ",\"placed\":" + std::to_string(s.Placed) + ",\"identical\":" + std::to_string(s.Identical) +
               ",\"firstColumn\":" + std::to_string(s.FirstColumn) +
               ",\"lastColumn\":" + std::to_string(s.LastColumn) + "}";
        out += ",\"rowText\":" + Json(s.RowText) + ",\"structureText\":" + Json(s.StructureText) +
               ",\"columns\":[";
        for (std::size_t i = 0; i < s.ColumnOfPosition.size(); ++i) {
            if (i) out += ',';
            out += std::to_string(s.ColumnOfPosition[i]);
        }
        out += "],\"residues\":[";
        for (std::size_t i = 0; i < part.Residues.size(); ++i) {
            const TPlacedResidue& r = part.Residues[i];
            if (i) out += ',';
            // Residues are arrays without keys to keep the page small, so the order is the format:
            // column, name, number, insertion code, structure letter, row letter, identical as 1
            // or 0. An example is [12,"ALA",45," ","A","A",1]. A new field can only go at the end
            // without shifting the others.
            out += '[' + std::to_string(r.Column) + ',' + Json(r.ResidueName) + ',' +
                   std::to_string(r.ResidueNumber) + ',' + Json(std::string(1, r.InsertionCode)) + ',' +
                   Json(std::string(1, r.Letter)) + ',' + Json(std::string(1, r.RowLetter)) + ',' +
                   (r.Identical ? '1' : '0') + ']';
        }
        out += "]}";
    }
    const TPageRows rows = PageRowsOf(Run());
    out += "],\"rows\":{\"count\":" + std::to_string(rows.Names.size()) +
           ",\"width\":" + std::to_string(rows.Width) + ",\"whole\":" + (rows.Whole ? "true" : "false") +
           ",\"note\":" + Json(rows.Note) + ",\"packed\":\"" + GzipBase64(PageRowsPayload(rows)) + "\"}";
    out += ",\"scores\":" + ScoresJson(Run(), AllParts());
    // These top-level fields describe the first structure, also when there are several.
    out += std::string(",\"chainsBySegment\":") + (structure.ChainsBySegment ? "true" : "false") +
           ",\"chainNames\":" + ChainNamesJson(structure) +
           ",\"packedStructure\":" + PackedStructureJson(structure);
    if (severalFiles) out += ",\"structureFiles\":" + PageStructureFilesJson(AllParts(), files, pages);
    out += '}';
    return out;
}

std::string THtmlOutput::PageText() const
{
    std::string library;
    // Without an embedded library the marker is replaced by nothing. Otherwise the license comes
    // first, in a comment that CommentText keeps from closing early.
    if (!ViewerLibraryText().empty()) {
        library = "/*! 3Dmol.js (npm package 3dmol), embedded under its license:\n" +
                  CommentText(ViewerLibraryLicenseText()) + "\n*/\n" + ScriptElementText(ViewerLibraryText());
    }
    const std::string title =
        "colmark: " + (Run().PdbFileName.empty() ? std::string("(no structure)") : Run().PdbFileName);

    // The template's markers are replaced in one pass, so marker-like text inside the data or
    // the library is left alone.
    const std::string_view page = PageTemplateText();
    std::string out;
    out.reserve(page.size() + library.size() + 4096);
    std::size_t pos = 0;
    // Each round handles the text from pos to the next pair of '@'. Replacements go to out and are
    // never searched, and DataJson is built only when its marker is met.
    while (pos < page.size()) {
        const std::size_t at = page.find('@', pos);
        if (at == std::string_view::npos) break;
        const std::size_t end = page.find('@', at + 1);
        if (end == std::string_view::npos) break;
        const std::string_view marker = page.substr(at + 1, end - at - 1);
        std::string replacement;
        bool known = true;
        if (marker == "TITLE")
            replacement = HtmlText(title);
        else if (marker == "VERSION")
            replacement = VersionText();
        else if (marker == "DATA")
            replacement = DataJson();
        else if (marker == "LIBRARY")
            replacement = library;
        else if (marker == "SCRIPT")
            replacement = ScriptElementText(PageScriptText());
        else
            known = false;
        if (!known) {  // a lone '@' in the template
            // Only the text up to and including the first '@' is copied, because the second may
            // open a real marker. In "a@b @TITLE@" the candidate "b " is unknown, "a@" is copied,
            // and the next round finds TITLE.
            out.append(page.substr(pos, at + 1 - pos));
            pos = at + 1;
            continue;
        }
        out.append(page.substr(pos, at - pos));
        out += replacement;
        pos = end + 1;
    }
    // Copies what follows the last marker, including an '@' that has no partner.
    out.append(page.substr(pos));
    return out;
}

void THtmlOutput::WriteOutput()
{
    try {
        // The page is complete before WriteWholeFile is called, so a failure while building it
        // leaves an existing file untouched.
        WriteWholeFile(FFileName, PageText());
    } catch (const EInOutError& e) {
        // The error is raised again with the page's file name in front and the same error code;
        // exceptions of other types pass through unchanged.
        throw EInOutError(NamedFile("web page", FFileName) + ": " + e.Message(), e.ErrorCode);
    }
}
