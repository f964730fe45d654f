/*
 * Turns the arguments into a TCommandLine in a single pass that only collects: file names, option
 * values and the outputs asked for. What the call means is settled after the pass, in a fixed
 * order: help, version, a configuration file, then the two-file run. A bad option or value ends
 * the pass at once with a usage error. The option table drives both the parser and the help text,
 * and the options of the output table are merged into both. A two-file call fills the same
 * TRunConfiguration that the configuration reader makes from a file.
 */
#include "app/uCommandLineRun.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "alignment/uBlosum62.h"
#include "app/uConfigurationReader.h"
#include "app/uOutputs.h"
#include "platform/Ascii.h"
#include "platform/NumberConversion.h"

namespace {

// One kind per row of the Options table, except Output, which stands for every option of the
// output table together; a new kind needs its case in ParseCommandLine's switch.
enum class TOptionKind {
    Help,
    Version,
    Quiet,
    Script,
    Output,
    Chain,
    Row,
    Model,
    Scoring,
    UnionName,
    ColorBy,
    MinIdentity,
    MinPlaced
};

// Value has two uses: nullptr tells the parser that the option takes no value, and any other text
// is the placeholder shown in the help and in the "needs a value" error.
struct TOption {
    const char* Name;
    TOptionKind Kind;
    const char* Value;  // nullptr: a flag
    const char* Help;
};

// In the order --help lists them; the outputs of the table stand behind --script.
constexpr TOption Options[] = {
    {"--script", TOptionKind::Script, "FILE", "the RasMol script to write ('-': standard output)"},
    {"--chain", TOptionKind::Chain, "ID", "only this chain (repeatable; default: every polymer chain)"},
    {"--row", TOptionKind::Row, "NAME", "only this alignment row (repeatable; default: every row)"},
    {"--model", TOptionKind::Model, "N", "the MODEL number (default: the first model)"},
    {"--min-identity", TOptionKind::MinIdentity, "PCT", "a chain's row: this share identical (default 30)"},
    {"--min-placed", TOptionKind::MinPlaced, "PCT", "... and this share placed in a column (default 50)"},
    {"--scoring", TOptionKind::Scoring, "NAME", "identity (matrix.ini, default) or blosum62: chain to row"},
    {"--union-name", TOptionKind::UnionName, "NAME", "the union set's name in the script (default align)"},
    {"--color-by", TOptionKind::ColorBy, "SCORE", ColorByHelp},
    {"--quiet", TOptionKind::Quiet, nullptr, "no summaries and no warnings on standard error"},
    {"--help", TOptionKind::Help, nullptr, "show this text and exit"},
    {"--version", TOptionKind::Version, nullptr, "show the version and exit"},
};

// Names match exactly, case included, first in Options and then in the output table. All output
// options share one row with an empty Name, so the caller must keep the name it was given to learn
// which output is meant. That row is static because its address outlives the call.
const TOption* OptionNamed(const std::string& name)
{
    for (const TOption& option : Options)
        if (name == option.Name) return &option;
    if (OutputKindOfOption(name)) {
        static constexpr TOption output{"", TOptionKind::Output, "FILE", ""};
        return &output;
    }
    return nullptr;
}

// Gives the number only when the whole text is one from 0 to 100: "30" and "12.5" pass, "30%"
// stops at the percent sign and "120" is out of range. The bounds alone would let NaN through,
// since comparing it is false both ways, hence isfinite.
std::optional<double> PercentOf(const std::string& text)
{
    // Without this test an empty text would count as 0, because strtod stops at once on the
    // terminating null.
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an older error would
    // otherwise reject a good number.
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(value) || value < 0 || value > 100) return std::nullopt;
    return value;
}

// The text must be longer than the ending, so a name that is nothing but ".gz" or ".pdb" is not
// stripped to nothing.
bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() > end.size() && EqualsIgnoringAsciiCase(text.substr(text.size() - end.size()), end);
}

}  // namespace

// Strips folder, then ".gz", then one structure extension: "data/1abc.CIF.gz" becomes
// "1abc.CIF.gz", "1abc.CIF", "1abc" and at last "1abc.html".
std::string DefaultPageName(const std::string& structureFileName)
{
    std::string stem = structureFileName;
    if (const std::size_t slash = stem.find_last_of("/\\"); slash != std::string::npos)
        stem.erase(0, slash + 1);
    if (EndsWith(stem, ".gz")) stem.resize(stem.size() - 3);
    // At most one extension goes: "x.pdb.ent" gives "x.pdb", as the loop stops after the first
    // match.
    for (const char* extension : {".pdb", ".ent", ".cif", ".mmcif"})
        if (EndsWith(stem, extension)) {
            stem.resize(stem.size() - std::string(extension).size());
            break;
        }
    // Reached for an empty name or one that ends in a slash, where no file name is left.
    if (stem.empty()) stem = "colmark";
    return stem + ".html";
}

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    TCommandLine result;
    TRunConfiguration& run = result.Run;
    std::vector<std::string> files;
    std::vector<std::pair<const TOutputKind*, std::string>> outputs;
    bool anyOption = false, help = false, version = false, scriptGiven = false;
    // Returns a copy of the result. Run may be half filled by then, so after a UsageError only
    // Error is meant to be read.
    const auto fail = [&](std::string error) {
        result.Action = TCommandLineAction::UsageError;
        result.Error = std::move(error);
        return result;
    };

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Everything behind "--" is a file name, even with a leading dash. A "--" that follows an
        // option awaiting its value never gets here: it was taken as that value.
        if (argument == "--") {
            files.insert(files.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                         arguments.end());
            break;
        }
        // A lone "-" and an empty argument count as files; the length is tested first, so
        // argument[0] exists.
        if (argument.size() < 2 || argument[0] != '-') {
            files.push_back(argument);
            continue;
        }
        // Only the first '=' splits: "--chain=A=B" gives the value "A=B". Without one, substr
        // takes the whole argument as the name.
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        // A single dash is never an option here, so "-q" is reported as unknown.
        const TOption* option = argument.starts_with("--") ? OptionNamed(name) : nullptr;
        if (!option) return fail("unknown option '" + name + "'");
        std::string value;
        if (!option->Value) {
            if (equals != std::string::npos) return fail("option '" + name + "' takes no value");
        } else if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken whatever it looks like, which lets "--model -1" work;
            // moving i on keeps it from being parsed again.
            value = arguments[++i];
        } else {
            return fail("option '" + name + "' needs a value (" + option->Value + ")");
        }
        // Catches "--script=" as well as an empty next argument; later code can therefore read an
        // empty output name as "not asked for".
        if (option->Value && value.empty())
            return fail("option '" + name + "' needs a value, not an empty one");
        // Remembers that the call is not a plain configuration call, so an option with fewer than
        // two files ends in the usage error below.
        anyOption = anyOption || (option->Kind != TOptionKind::Help && option->Kind != TOptionKind::Version);
        switch (option->Kind) {
            case TOptionKind::Help:
                help = true;
                break;
            case TOptionKind::Version:
                version = true;
                break;
            case TOptionKind::Quiet:
                run.Quiet = true;
                break;
            case TOptionKind::Script:
                scriptGiven = true;
                // An empty name means standard output, as with scr_file; scriptGiven keeps
                // "--script -" apart from no --script at all.
                run.ScriptFileName = value == "-" ? std::string() : value;
                break;
            case TOptionKind::Output:
                outputs.emplace_back(OutputKindOfOption(name), value);
                break;
            case TOptionKind::Chain:
                run.FindChains.Chains.push_back(value);
                break;
            case TOptionKind::Row:
                run.FindChains.Rows.push_back(value);
                break;
            case TOptionKind::Model:
                // The conversion must succeed and the text may hold only digits and signs, which
                // rules out any other notation the conversion might accept.
                if (!TryStrToInt(value, run.FindChains.ModelNumber) ||
                    value.find_first_not_of("+-0123456789") != std::string::npos)
                    return fail("--model '" + value + "' is not an integer");
                break;
            case TOptionKind::Scoring:
                if (!IsScoringName(value))
                    return fail("--scoring '" + value + "' is neither identity nor blosum62");
                run.ScoringName = value;
                break;
            case TOptionKind::UnionName:
                if (!IsValidSetName(value))
                    return fail("--union-name '" + value + "' is not a valid set name (" + SetNameRule + ")");
                run.UnionName = value;
                run.UnionNameConfigured = true;
                break;
            case TOptionKind::ColorBy:
                if (!IsColorByName(value))
                    return fail("--color-by '" + value + "' is none of " + ColorByChoices);
                run.ColorBy = value;
                break;
            case TOptionKind::MinIdentity:
            case TOptionKind::MinPlaced: {
                // Both thresholds share the check; the conditional below picks the field that
                // receives the number.
                const std::optional<double> percent = PercentOf(value);
                if (!percent) return fail(name + " '" + value + "' is not a percentage from 0 to 100");
                (option->Kind == TOptionKind::MinIdentity ? run.FindChains.MinIdentityPercent
                                                          : run.FindChains.MinPlacedPercent) = *percent;
                break;
            }
        }
    }
    // Tested after the pass, so "--help" wins over "--version" and over a wrong number of files,
    // but not over a bad option anywhere on the line.
    if (help) {
        result.Action = TCommandLineAction::Help;
        return result;
    }
    if (version) {
        result.Action = TCommandLineAction::Version;
        return result;
    }
    if (files.size() <= 1 && !anyOption) {
        result.Action = TCommandLineAction::Configuration;
        result.ConfigurationName = files.empty() ? std::string("colmark.ini") : files[0];
        return result;
    }
    // Three files are too many; the other message is for none or one file together with an option,
    // since without options that was a configuration call above.
    if (files.size() != 2)
        return fail(files.size() > 2
                        ? "too many arguments: give STRUCTURE and ALIGNMENT"
                        : "options go with STRUCTURE and ALIGNMENT; a configuration file sets its own");

    result.Action = TCommandLineAction::TwoFile;
    run.FindChains.Enabled = true;
    run.PdbFileName = files[0];
    run.AlignmentFileName = files[1] == "-" ? std::string() : files[1];
    run.ScoringFileName = ScoringFileBesideExecutable();
    // Without --script the run leaves the RasMol output out altogether, rather than sending it to
    // standard output.
    run.WriteScript = scriptGiven;
    // In the order of the table; of one option given twice the last counts.
    for (const TOutputKind& kind : OutputKinds()) {
        // Kinds are compared by address, so OutputKindOfOption must point into the same table that
        // OutputKinds gives.
        std::string fileName;
        for (const auto& [outputKind, value] : outputs)
            if (outputKind == &kind) fileName = value;
        if (!fileName.empty()) run.Outputs.push_back({kind.Key, fileName});
    }
    // Any output, the script included, suppresses the default page.
    if (!scriptGiven && run.Outputs.empty())
        run.Outputs.push_back({"html_file", DefaultPageName(run.PdbFileName)});
    // Needs the finished list of outputs, so it stays behind the default page.
    SetWhatTheOutputsNeed(run);
    return result;
}

std::string CommandLineSynopsis()
{
    return "Usage: colmark [CONFIG]\n"
           "       colmark [OPTIONS] STRUCTURE ALIGNMENT\n";
}

std::string CommandLineOptionsHelp()
{
    constexpr std::size_t column = 22;  // where the help texts start; a line fits 80 columns
    std::string text;
    // Pads the head to the help column: "  --chain ID" has 12 characters and gets 10 spaces. A
    // head that reaches the column still gets one space, so the subtraction cannot wrap around.
    const auto line = [&](const std::string& head, const std::string& help) {
        std::string l = "  " + head;
        l.append(l.size() < column ? column - l.size() : 1, ' ');
        text += l + help + "\n";
    };
    for (const TOption& option : Options) {
        line(std::string(option.Name) + (option.Value ? std::string(" ") + option.Value : ""), option.Help);
        // The output options are listed right behind --script; an output without an option has no
        // line.
        if (option.Kind == TOptionKind::Script)
            for (const TOutputKind& kind : OutputKinds())
                if (kind.Option) line(std::string(kind.Option) + " FILE", kind.Help);
    }
    return text;
}
