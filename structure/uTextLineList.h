#pragma once

// The lines of a text file held compactly: all characters in one buffer, lines cut by their
// start offsets. A large file costs two allocations instead of one per line.

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <vector>

class TTextLineList {
public:
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using iterator_concept = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using reference = std::string_view;
        using pointer = void;

        const_iterator() = default;
        const_iterator(const TTextLineList* List, std::size_t Index) : FList(List), FIndex(Index) {}
        std::string_view operator*() const { return (*FList)[FIndex]; }
        const_iterator& operator++()
        {
            ++FIndex;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++FIndex;
            return before;
        }
        bool operator==(const const_iterator& Other) const = default;

    private:
        const TTextLineList* FList = nullptr;
        std::size_t FIndex = 0;
    };
    using iterator = const_iterator;
    using value_type = std::string_view;
    using size_type = std::size_t;

    TTextLineList() = default;
    TTextLineList(std::initializer_list<std::string_view> Lines);

    std::size_t size() const { return FStarts.size() - 1; }
    bool empty() const { return size() == 0; }
    // Line Index without its line end; Index must be below size().
    std::string_view operator[](std::size_t Index) const
    {
        return std::string_view(FText.data() + FStarts[Index], FStarts[Index + 1] - FStarts[Index]);
    }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

    // Removes every line and the open line, and releases the storage.
    void clear();
    // Room for Lines more lines of Chars more characters in all, so that filling grows nothing.
    void reserve(std::size_t Lines, std::size_t Chars);

    // Appends Text to the open line, the line after the last complete one.
    void AppendToOpenLine(std::string_view Text) { FText.insert(FText.end(), Text.begin(), Text.end()); }
    // Characters of the open line so far.
    std::size_t OpenLineSize() const { return FText.size() - FStarts.back(); }
    // Completes the open line as the last line.
    void EndLine() { FStarts.push_back(FText.size()); }
    // Appends Line as a complete line; the open line must be empty.
    void push_back(std::string_view Line)
    {
        AppendToOpenLine(Line);
        EndLine();
    }

    friend bool operator==(const TTextLineList& A, const TTextLineList& B);

private:
    std::vector<char> FText;
    // The start of every line in FText and, last, the start of the open line.
    std::vector<std::size_t> FStarts{0};
};
