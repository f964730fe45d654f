#pragma once

// The owning tree node every structure class derives from.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// Text output of a subtree, one entry per line, without line ends.
using TTextLines = std::vector<std::string>;

class TContainer {
public:
    TContainer();
    virtual ~TContainer();
    TContainer(const TContainer&) = delete;
    TContainer& operator=(const TContainer&) = delete;

    // The class name used in the out-of-bounds message.
    virtual const char* ClassName() const;

    std::int32_t Count() const { return FCount; }
    // Length of the child array: slots in use plus empty slots reserved by the last growth.
    std::int32_t Capacity() const { return FCapacity; }

    // The child at index; raises EPdbException "index <i> is out of bounds in <class>" outside.
    TContainer* Items(std::int32_t index) const;

    // Appends child as the last child and takes ownership; returns the stored child.
    // A node that cannot take children raises EPdbException and stays unchanged
    // (child is then freed with the unique_ptr).
    TContainer* Add(std::unique_ptr<TContainer> child);

    virtual void WriteHead(TTextLines& lines) const;
    virtual void WriteTail(TTextLines& lines) const;
    // Depth-first text output: head, every child, tail.
    void WriteLines(TTextLines& lines) const;
    // Writes the text output to fileName with CR LF line ends, replacing the file.
    virtual void SaveToFile(const std::string& fileName) const;

    // The shared capacity rule: the first threshold greater than Count, else Count + step.
    static std::int32_t GrowthCapacity(std::int32_t count, std::initializer_list<std::int32_t> thresholds,
                                       std::int32_t step);

protected:
    // The child at an index known to lie in 0 to Count() - 1, for the readers' hot loops.
    TContainer* ItemAt(std::int32_t index) const { return FItems[static_cast<std::size_t>(index)]; }
    // The capacity to grow the child array to, seen with the count already raised for the new
    // child. This base takes no children: it raises EPdbException.
    virtual std::int32_t CapacityFor() const;
    // Frees every child in index order and releases the child array.
    void DestroyChildren() noexcept;

private:
    // The children in index order. The storage grows geometrically underneath the Capacity()
    // rule, whose small fixed steps would copy and clear the whole array again and again
    // when thousands of atoms share one residue. One pointer, not a vector: every atom is a
    // container, and the atoms are many.
    std::unique_ptr<TContainer*[]> FItems;
    std::int32_t FCount = 0;
    std::int32_t FCapacity = 0;
};
