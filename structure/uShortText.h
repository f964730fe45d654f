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
std::uint32_t LongTextNumber(std::string_view Text);
std::string_view LongText(std::uint32_t Number);

template <std::size_t N>
class TShortText {
    static_assert(N >= sizeof(std::uint32_t) && N < 255, "room for a long text's number; length in a byte");
    static constexpr std::uint8_t Long = 255;

public:
    TShortText() = default;
    TShortText(std::string_view Text) { assign(Text); }
    TShortText(const char* Text) : TShortText(std::string_view(Text)) {}
    TShortText& operator=(std::string_view Text)
    {
        assign(Text);
        return *this;
    }
    TShortText& operator=(const char* Text) { return *this = std::string_view(Text); }

    void assign(std::string_view Text)
    {
        if (Text.size() <= N) {
            std::copy(Text.begin(), Text.end(), FChars);  // an empty view may have no data at all
            FSize = static_cast<std::uint8_t>(Text.size());
            return;
        }
        const std::uint32_t number = LongTextNumber(Text);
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

    friend bool operator==(const TShortText& A, const TShortText& B) { return A.view() == B.view(); }
    friend bool operator==(const TShortText& A, std::string_view B) { return A.view() == B; }
    friend bool operator==(const TShortText& A, const char* B) { return A.view() == std::string_view(B); }
    friend bool operator==(const TShortText& A, const std::string& B) { return A.view() == B; }
    friend std::ostream& operator<<(std::ostream& Out, const TShortText& Text) { return Out << Text.view(); }

private:
    char FChars[N] = {};
    std::uint8_t FSize = 0;  // Long: FChars holds the number of a long text
};
