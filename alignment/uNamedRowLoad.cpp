#include "alignment/uNamedRowLoad.h"

#include <memory>
#include <vector>

#include "alignment/uAlignmentFile.h"

namespace {

class TNamedRowFilter : public iTRecordFilter {
public:
    explicit TNamedRowFilter(const std::function<bool(const std::string&)>& Wanted) : FWanted(Wanted) {}

    bool Keep(const std::string& Name, const char* Letters, std::size_t Length) override
    {
        if (FHasLetter.size() < Length) FHasLetter.resize(Length, 0);
        // Branch-free, so the compiler does the whole record a vector at a time.
        unsigned char* has = FHasLetter.data();
        for (std::size_t i = 0; i < Length; ++i) has[i] |= static_cast<unsigned char>(Letters[i] != '-');
        return FWanted(Name);
    }

    // Per column of the widest record: 1 where some record has a letter.
    const std::vector<unsigned char>& HasLetter() const { return FHasLetter; }

private:
    const std::function<bool(const std::string&)>& FWanted;
    std::vector<unsigned char> FHasLetter;
};

}  // namespace

void LoadNamedRows(TAlignment& Alignment, const std::string& FileName, const TAlignmentReadOptions& Options,
                   const std::function<bool(const std::string& Name)>& Wanted)
{
    TNamedRowFilter filter(Wanted);
    LoadAlignmentFile(Alignment, FileName, Options, &filter);

    // The gap columns of the whole alignment, as RemoveGapColumns finds them.
    const std::vector<unsigned char>& has = filter.HasLetter();
    std::vector<std::int32_t> gapColumns;
    for (std::size_t p = 0; p < has.size(); ++p)
        if (!has[p]) gapColumns.push_back(static_cast<std::int32_t>(p));
    if (!gapColumns.empty())
        for (std::int32_t r = 0; r < Alignment.Count(); ++r) Alignment.Rows(r).DeletePositions(gapColumns);

    auto ruler = std::make_unique<TSequence>();
    const std::string dots(has.size() - gapColumns.size(), '.');
    ruler->AddLetters(dots.data(), dots.size(), 0);
    Alignment.AddRow(std::move(ruler));
}
