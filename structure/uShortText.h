#pragma once

// A text of at most N characters held inline: the fixed-width fields of an atom record (name,
// element) in a few bytes instead of a string object with its own buffer. A large structure
// holds one per atom.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

template <std::size_t N>
class TShortText {
    static_assert(N > 0 && N < 256, "the length is kept in one byte");

public:
    TShortText() = default;
    // Text longer than N characters raises std::length_error.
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
        if (Text.size() > N)
            throw std::length_error("text of " + std::to_string(Text.size()) + " characters where " +
                                    std::to_string(N) + " fit");
        std::copy(Text.begin(), Text.end(), FChars);  // an empty view may have no data at all
        FSize = static_cast<std::uint8_t>(Text.size());
    }

    std::string_view view() const { return std::string_view(FChars, FSize); }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }
    std::size_t size() const { return FSize; }
    bool empty() const { return FSize == 0; }
    static constexpr std::size_t max_size() { return N; }

    friend bool operator==(const TShortText& A, const TShortText& B) { return A.view() == B.view(); }
    friend bool operator==(const TShortText& A, std::string_view B) { return A.view() == B; }
    friend bool operator==(const TShortText& A, const char* B) { return A.view() == std::string_view(B); }
    friend bool operator==(const TShortText& A, const std::string& B) { return A.view() == B; }
    friend std::ostream& operator<<(std::ostream& Out, const TShortText& Text) { return Out << Text.view(); }

private:
    char FChars[N] = {};
    std::uint8_t FSize = 0;
};
