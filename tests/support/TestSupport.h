#pragma once

// Small helpers shared by the test programs.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MessageOf.h"
#include "alignment/uGapProfile.h"
#include "alignment/uSequences.h"
#include "platform/Exception.h"

// A row filled from text as the alignment file reader fills it.
inline std::unique_ptr<TSequence> TextRow(const std::string& text, const std::string& name = "")
{
    auto row = std::make_unique<TProteinText>();
    row->AddText(text, 1);
    row->Name = name;
    return row;
}

// Appends the column ruler as the alignment loader does: one '.' per column of the widest row.
inline void AddRuler(TAlignment& alignment)
{
    auto ruler = std::make_unique<TColumnRuler>();
    const std::string dots(static_cast<std::size_t>(alignment.Width()), '.');
    ruler->AddLetters(dots.data(), dots.size(), 0);
    alignment.AddRow(std::move(ruler));
}

// The entries of a gap list in use, as (key, gaps) pairs in list order.
using Entries = std::vector<std::pair<std::int32_t, std::int32_t>>;

inline Entries EntriesOf(const iTGapInfo& info)
{
    Entries out;
    for (std::int32_t i = 0; i < info.Count; ++i) out.emplace_back(info.Entries[i].Key, info.Entries[i].Gaps);
    return out;
}
