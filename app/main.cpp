/*
 * Sets up the process, picks the run that the arguments ask for and turns its outcome into an exit
 * code. A batch is recognised before the ordinary parser sees the arguments; other calls go
 * through ParseCommandLine and a switch that answers help, version and usage errors at once. The
 * checks and the batch run inside ExitCodeOf, which turns an exception into a message and code 1.
 * Code 0 is returned only after standard output has been flushed, so output lost on a full disk
 * counts as a failure. Usage errors give 2.
 */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "app/uBatchRun.h"
#include "app/uCheckRun.h"
#include "app/uCommandLineRun.h"
#include "app/uConfigurationKeys.h"
#include "app/uConfigurationReader.h"
#include "outputs/uDiagnostics.h"
#include "platform/CommandLine.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"
#include "platform/StandardStreams.h"
#include "platform/TemporaryFiles.h"
#include "platform/Version.h"

namespace {

const char* const Usage =
    "\n"
    "Checks a protein multiple sequence alignment against a PDB or mmCIF structure:\n"
    "it aligns each chain's residues into an alignment row and writes which residue\n"
    "stands under an identical letter in which column, as a RasMol script with one\n"
    "residue set per alignment column (col1, col2, ...), their union and a tour of\n"
    "the columns, and as PyMOL and Jmol scripts, a residue map and a web page.\n"
    "\n"
    "colmark STRUCTURE ALIGNMENT finds the row of every polymer chain by sequence:\n"
    "the row with the most identical residues, at least 30% of the chain identical\n"
    "and half of it placed. Each chain's line goes to standard error; only the\n"
    "files asked for are written, and with none asked for the web page STEM.html in\n"
    "the current directory (2hhb.html for 2hhb.pdb.gz). The structure may be\n"
    "gzip-compressed; the alignment is FASTA, Stockholm or Clustal, '-' reads it\n"
    "from standard input. Usage errors exit with 2.\n"
    "\n";

const char* const ConfigurationUsage =
    "\n"
    "colmark CONFIG runs the ini file CONFIG (default: colmark.ini), whose sections\n"
    "name the parts; a relative name is taken in the current directory, as are the\n"
    "file names inside it. The scoring setup is read from matrix.ini in the\n"
    "directory of the colmark executable.\n"
    "\n"
    "colmark --batch MANIFEST --out DIR [--scores] runs every part of a manifest table\n"
    "in one process (see the README's \"Many structures\").\n"
    "\n";

// Exit code 0 once standard output holds everything written to it, else 1 with the cause.
int FlushedStandardOutput(TMessages& messages)
{
    // Cleared so that a value left by an earlier call is not reported as the cause; EIO stands in
    // when the flush fails without setting one.
    errno = 0;
    if (std::fflush(stdout) == 0) return 0;
    messages.Error(std::string("standard output: ") + InOutError(errno ? errno : EIO).what());
    return 1;
}

// Runs work (which returns an exit code); a failure it raises is its message and exit code 1.
template <typename F>
int ExitCodeOf(TMessages& messages, F work)
{
    try {
        const int code = work();
        // A non-zero code passes through as it is, so a usage error from BatchCommand stays 2; a 0
        // still depends on the flush.
        return code ? code : FlushedStandardOutput(messages);
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception, its base class, to give a plain text instead of the
        // library's what().
        messages.Error("out of memory");
        return 1;
    } catch (const std::exception& e) {
        messages.Error(e.what());
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Comes before anything opens a file: POSIX hands out the lowest free descriptor, so with
    // standard output closed the first file opened would become descriptor 1 and receive the
    // program's printed text.
    OpenNullOnClosedStandardStreams();
    UseBinaryStandardStreams();
    ReportBrokenPipesAsWriteErrors();
    RemoveTemporaryFilesOnInterrupt();
    SetCommandLine(argc, argv);
    TMessages messages;
    std::vector<std::string> arguments;
    // The program's own name, argv[0], is left out, so arguments[0] is the first word the user
    // typed.
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    // --scores is the two-file call's too: it leads a batch only with --batch behind it.
    const bool batch =
        !arguments.empty() && (arguments[0] == "--batch" || arguments[0] == "--out" ||
                               (arguments[0] == "--scores" &&
                                std::find(arguments.begin(), arguments.end(), "--batch") != arguments.end()));
    // For example, "--scores --batch m.tsv --out d" goes to the batch, while "--scores a.pdb
    // b.fasta" goes on to ParseCommandLine.
    if (batch) return ExitCodeOf(messages, [&] { return BatchCommand(arguments, messages); });
    TCommandLine commandLine = ParseCommandLine(arguments);
    switch (commandLine.Action) {
        case TCommandLineAction::Help:
            std::fputs(
                (CommandLineSynopsis() + Usage + "Options:\n" + CommandLineOptionsHelp() + ConfigurationUsage)
                    .c_str(),
                stdout);
            std::fputs(ConfigurationKeysHelp().c_str(), stdout);
            return FlushedStandardOutput(messages);
        case TCommandLineAction::Version:
            std::printf("colmark %s\n", VersionText());
            return FlushedStandardOutput(messages);
        case TCommandLineAction::UsageError:
            messages.Error(commandLine.Error);
            std::fputs((CommandLineSynopsis() + "Try 'colmark --help' for more information.\n").c_str(),
                       stderr);
            return 2;
        // The remaining actions are real runs and are told apart below.
        default:
            break;
    }
    return ExitCodeOf(messages, [&] {
        // The process ends with the run.
        if (commandLine.Action == TCommandLineAction::TwoFile) {
            // Set before the run starts, so that it holds for the messages of the whole check.
            messages.SetQuiet(commandLine.Run.Quiet);
            CheckRun(commandLine.Run, messages, TStructureRelease::AtProcessEnd);
        } else {
            CheckRun(commandLine.ConfigurationName, messages, TStructureRelease::AtProcessEnd);
        }
        return 0;
    });
}
