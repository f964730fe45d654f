#pragma once

// A text held inline when it has at most N characters: the fixed-width fields of an atom record
// (name, element) in a few bytes instead of a string object with its own buffer. A large
// structure holds one per atom. A longer text (other formats do not cut the fields to the
// columns) is kept whole in a shared table of long texts and referred to by its number there.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

// The shared table behind TShortText: each distinct long text once, kept to the end of the
// process (the atoms holding them may outlive static objects). Safe across threads.
std::uint32_t LongTextNumber(std::string_view text);
std::string_view LongText(std::uint32_t number);

template <std::size_t N>
class TShortText {
    static_assert(N >= sizeof(std::uint32_t) && N < 255, "room for a long text's number; length in a byte");
    static constexpr std::uint8_t Long = 255;

public:
    TShortText() = default;
    TShortText(std::string_view text) { assign(text); }
    TShortText(const char* text) : TShortText(std::string_view(text)) {}
    TShortText& operator=(std::string_view text)
    {
        assign(text);
        return *this;
    }
    TShortText& operator=(const char* text) { return *this = std::string_view(text); }

    void assign(std::string_view text)
    {
        if (text.size() <= N) {
            std::copy(text.begin(), text.end(), FChars);  // an empty view may have no data at all
            FSize = static_cast<std::uint8_t>(text.size());
            return;
        }
        const std::uint32_t number = LongTextNumber(text);
        std::memcpy(FChars, &number, sizeof number);
        FSize = Long;
    }

    std::string_view view() const
    {
        if (FSize != Long) return std::string_view(FChars, FSize);
        std::uint32_t number;
        std::memcpy(&number, FChars, sizeof number);
        return LongText(number);
    }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }
    std::size_t size() const { return view().size(); }
    bool empty() const { return FSize == 0; }
    // Texts up to this length are held inline.
    static constexpr std::size_t inline_size() { return N; }

    friend bool operator==(const TShortText& a, const TShortText& b) { return a.view() == b.view(); }
    friend bool operator==(const TShortText& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const TShortText& a, const char* b) { return a.view() == std::string_view(b); }
    friend bool operator==(const TShortText& a, const std::string& b) { return a.view() == b; }
    friend std::ostream& operator<<(std::ostream& out, const TShortText& text) { return out << text.view(); }

private:
    char FChars[N] = {};
    std::uint8_t FSize = 0;  // Long: FChars holds the number of a long text
};
