/*
 * Interns texts by content: a text seen before gives its existing number, a new one is appended
 * and numbered by its index, which later leads back to it.
 */
#include "structure/uShortText.h"

#include <deque>
#include <mutex>
#include <unordered_map>

namespace {

struct TLongTexts {
    std::mutex Busy;
    std::deque<std::string> Texts;  // a deque: texts never move, so views of them stay valid
    std::unordered_map<std::string_view, std::uint32_t> Numbers;
};

TLongTexts& LongTexts()
{
    static TLongTexts& table = *new TLongTexts;  // never destroyed: atoms may outlive static objects
    return table;
}

}  // namespace

std::uint32_t LongTextNumber(std::string_view text)
{
    TLongTexts& table = LongTexts();
    std::lock_guard<std::mutex> lock(table.Busy);
    const auto found = table.Numbers.find(text);
    if (found != table.Numbers.end()) return found->second;
    const auto number = static_cast<std::uint32_t>(table.Texts.size());
    table.Texts.emplace_back(text);
    // The key must view the stored copy, as the caller's buffer may not last.
    table.Numbers.emplace(table.Texts.back(), number);
    return number;
}

std::string_view LongText(std::uint32_t number)
{
    TLongTexts& table = LongTexts();
    std::lock_guard<std::mutex> lock(table.Busy);
    // Number must come from LongTextNumber; the view stays valid after unlocking because entries
    // are never changed or removed.
    return table.Texts[number];
}
