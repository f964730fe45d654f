#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "app/uBatchRun.h"
#include "app/uCheckRun.h"
#include "app/uConfigurationKeys.h"
#include "app/uConfigurationReader.h"
#include "outputs/uDiagnostics.h"
#include "platform/CommandLine.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"
#include "platform/StandardStreams.h"
#include "platform/TemporaryFiles.h"

#ifndef COLMARK_VERSION
#define COLMARK_VERSION "unknown"
#endif

namespace {

const char* const Usage =
    "Usage: colmark [CONFIG]\n"
    "\n"
    "Checks a protein multiple sequence alignment against a PDB structure. For every\n"
    "configured chain it aligns the chain's residues into the alignment row of the same\n"
    "name and writes a RasMol script with one residue set per alignment column (col1,\n"
    "col2, ...), their union and a tour of the columns.\n"
    "\n"
    "CONFIG is the run configuration, an ini file (default: colmark.ini); a relative\n"
    "name is taken in the current directory, as are the file names inside it. The\n"
    "scoring setup is read from matrix.ini in the directory of the colmark executable.\n"
    "\n"
    "  colmark --batch MANIFEST --out DIR  runs every part of a manifest table in one\n"
    "             process (see the README's \"Many structures\")\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n";

// Exit code 0 once standard output holds everything written to it, else 1 with the cause.
int FlushedStandardOutput(TMessages& messages)
{
    errno = 0;
    if (std::fflush(stdout) == 0) return 0;
    messages.Error(std::string("standard output: ") + InOutError(errno ? errno : EIO).what());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    OpenNullOnClosedStandardStreams();
    UseBinaryStandardStreams();
    ReportBrokenPipesAsWriteErrors();
    RemoveTemporaryFilesOnInterrupt();
    SetCommandLine(argc, argv);
    TMessages messages;
    // These two words are taken away from configuration file names on purpose: typing them
    // must not start a run with an empty configuration that reads the terminal.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(Usage, stdout);
        std::fputs(ConfigurationKeysHelp().c_str(), stdout);
        return FlushedStandardOutput(messages);
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("colmark " COLMARK_VERSION "\n", stdout);
        return FlushedStandardOutput(messages);
    }
    try {
        if (argc >= 2 && (std::strcmp(argv[1], "--batch") == 0 || std::strcmp(argv[1], "--out") == 0)) {
            const int code = BatchCommand(std::vector<std::string>(argv + 1, argv + argc), messages);
            return code ? code : FlushedStandardOutput(messages);
        }
        // The process ends with the run.
        CheckRun(ConfigurationNameOfCommandLine(), messages, TStructureRelease::AtProcessEnd);
    } catch (const std::bad_alloc&) {
        messages.Error("out of memory");
        return 1;
    } catch (const std::exception& e) {
        messages.Error(e.what());
        return 1;
    }
    return FlushedStandardOutput(messages);
}
