#pragma once

// The lines of a text file held compactly: all characters in one buffer, lines cut by their
// start offsets. A large file costs two allocations instead of one per line. The buffer may
// also be a whole file's text that the list borrows (a mapped file): its lines are then never
// copied, and each keeps its line end in the buffer, which reading the line leaves out.

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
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
        const_iterator(const TTextLineList* list, std::size_t index) : FList(list), FIndex(index) {}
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
        bool operator==(const const_iterator& other) const = default;

    private:
        const TTextLineList* FList = nullptr;
        std::size_t FIndex = 0;
    };
    using iterator = const_iterator;
    using value_type = std::string_view;
    using size_type = std::size_t;

    TTextLineList() = default;
    TTextLineList(std::initializer_list<std::string_view> lines);

    std::size_t size() const { return FStarts.size() - 1; }
    bool empty() const { return size() == 0; }
    // Line index without its line end; index must be below size().
    std::string_view operator[](std::size_t index) const
    {
        const char* const base = FKeeper ? FBorrowed : FText.data();
        std::string_view line(base + FStarts[index], FStarts[index + 1] - FStarts[index]);
        if (FKeeper) {
            // A borrowed line ends in LF, CR LF, CR or nothing; its text has neither CR nor LF.
            if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        }
        return line;
    }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

    // Removes every line and the open line, and releases the storage.
    void clear();
    // Room for lines more lines of chars more characters in all, so that filling grows nothing.
    void reserve(std::size_t lines, std::size_t chars);

    // Empties the list and borrows text, kept alive by keeper, for lines that EndBorrowedLine
    // cuts from it in order.
    void Borrow(std::shared_ptr<const void> keeper, std::string_view text, std::size_t lines);
    bool Borrowed() const { return FKeeper != nullptr; }
    // Completes the next borrowed line, which runs up to next (the offset after its line end).
    void EndBorrowedLine(std::size_t next) { FStarts.push_back(next); }

    // Appends text to the open line, the line after the last complete one. Not for a borrowed
    // list.
    void AppendToOpenLine(std::string_view text) { FText.insert(FText.end(), text.begin(), text.end()); }
    // Characters of the open line so far.
    std::size_t OpenLineSize() const { return FText.size() - FStarts.back(); }
    // Completes the open line as the last line.
    void EndLine() { FStarts.push_back(FText.size()); }
    // Appends line as a complete line; the open line must be empty.
    void push_back(std::string_view line)
    {
        AppendToOpenLine(line);
        EndLine();
    }

    friend bool operator==(const TTextLineList& a, const TTextLineList& b);

private:
    std::vector<char> FText;
    // The start of every line in the text and, last, the start of the open line.
    std::vector<std::size_t> FStarts{0};
    const char* FBorrowed = nullptr;      // the borrowed text, when FKeeper is set
    std::shared_ptr<const void> FKeeper;  // holds the borrowed text; null when the text is FText
};
