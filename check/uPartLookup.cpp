#include "check/uPartLookup.h"

#include <string_view>

#include "alignment/uSequences.h"
#include "platform/Ascii.h"
#include "structure/uPDBStructure.h"

namespace {

// "NAME/12-140" -> "NAME"; other names as they are.
std::string WithoutRangeSuffix(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos || slash == 0) return name;
    const std::string_view range(name.data() + slash + 1, name.size() - slash - 1);
    const std::size_t dash = range.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == range.size()) return name;
    for (std::size_t i = 0; i < range.size(); ++i)
        if (i != dash && (range[i] < '0' || range[i] > '9')) return name;
    return name.substr(0, slash);
}

std::string LastBarField(const std::string& name)
{
    const std::size_t bar = name.rfind('|');
    return bar == std::string::npos ? name : name.substr(bar + 1);
}

const TChain* ChainOfModel(const TModel& model, TStructureFormat format, const std::string& chain)
{
    if (format == TStructureFormat::Cif && chain.size() > 1) return model.ChainByName(chain);
    const char letter = chain.empty() ? '-' : chain[0];
    const TChain* found = model.ChainByLetter(letter);
    if (!found && letter == '-') found = model.Chains(0);
    return found;
}

}  // namespace

TPartTarget FindPartTarget(const TProtein& protein, const TAlignment& alignment, const TChainSpec& spec)
{
    TPartTarget target;
    if (protein.Count() == 0) {
        target.Failure = TFailureKind::NoStructure;
        return target;
    }
    const std::int32_t index = spec.ModelNumber == -1 ? 0 : protein.IndexOfModel(spec.ModelNumber);
    if (index < 0) {
        target.Failure = TFailureKind::NoModel;
        return target;
    }
    target.Model = protein.Models(index);
    target.ModelPosition = index + 1;
    target.Chain = ChainOfModel(*target.Model, protein.Format, spec.Chain);
    if (!target.Chain) {
        target.Failure = TFailureKind::NoChain;
        return target;
    }
    target.Row = IndexOfRowNamed(alignment, spec.Row());
    if (target.Row < 0) {
        target.Failure = TFailureKind::NoRow;
        return target;
    }
    target.Found = true;
    return target;
}

char ScriptChainLetter(char configuredLetter, const TChain& found)
{
    return configuredLetter == '-' || configuredLetter == ' ' ? configuredLetter : found.ChainID;
}

std::int32_t IndexOfRowNamed(const TAlignment& alignment, const std::string& label)
{
    // The ruler has no name, so an empty label would find it; no part may be aligned to it.
    for (std::int32_t r = 0; r < alignment.Count(); ++r) {
        const TSequence& row = alignment.Rows(r);
        if (row.Name == label && !dynamic_cast<const TColumnRuler*>(&row)) return r;
    }
    return -1;
}

bool IsNearMissRowName(const std::string& name, const std::string& rowName)
{
    // Without a range suffix or bar fields only the whole name can match, and only when it is
    // as long; the loader asks this of every row of big alignments.
    if (name.size() != rowName.size() && name.find_first_of("/|") == std::string::npos) return false;
    const std::string wanted = ToLowerAscii(rowName);
    return ToLowerAscii(name) == wanted || ToLowerAscii(WithoutRangeSuffix(name)) == wanted ||
           ToLowerAscii(LastBarField(name)) == wanted;
}

std::string NearMissRowName(const TAlignment& alignment, const std::string& rowName)
{
    // Every row but the column ruler, which the core appends last.
    const std::int32_t rows = alignment.Count() > 0 ? alignment.Count() - 1 : 0;
    for (std::int32_t r = 0; r < rows; ++r) {
        const std::string& name = alignment.Rows(r).Name;
        if (IsNearMissRowName(name, rowName)) return name;
    }
    return "";
}
