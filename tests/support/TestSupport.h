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

// The entries of a gap list in use, as (key, gaps) pairs in list order.
using Entries = std::vector<std::pair<std::int32_t, std::int32_t>>;

inline Entries EntriesOf(const iTGapInfo& info)
{
    Entries out;
    for (std::int32_t i = 0; i < info.Count; ++i) out.emplace_back(info.Entries[i].Key, info.Entries[i].Gaps);
    return out;
}
