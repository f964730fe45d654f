// The child arrays' storage grows geometrically under the small-step Capacity() rule: adding N
// children allocates O(N) bytes in all, not one whole array per step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "structure/uPDBStructure.h"

namespace {
// Bytes handed out by operator new while counting is on.
bool Counting = false;
std::size_t CountedBytes = 0;

void* Allocate(std::size_t size)
{
    if (Counting) CountedBytes += size;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

// Bytes allocated while n ready-made atoms are added to one node.
template <class TNode>
std::size_t BytesToAdd(TNode& node, int n)
{
    std::vector<std::unique_ptr<TAtom>> atoms;
    atoms.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) atoms.push_back(std::make_unique<TAtom>());
    CountedBytes = 0;
    Counting = true;
    for (auto& atom : atoms) node.Add(std::move(atom));
    Counting = false;
    return CountedBytes;
}

TEST(ContainerGrowth, ManyAtomsInOneResidueOrHeteroListCostLinearMemoryTraffic)
{
    const int n = 200000;
    // A geometric store allocates below 4 pointers per child in all; a store regrown in
    // steps of 16 allocates about n * n / 32 pointers (10 GB here).
    const std::size_t bound = 4 * sizeof(void*) * static_cast<std::size_t>(n);
    TResidue residue;
    EXPECT_LT(BytesToAdd(residue, n), bound);
    EXPECT_EQ(residue.Count(), n);
    EXPECT_EQ(residue.Capacity(), 17 * (n / 17 + 1));  // the observable rule is unchanged
    TAtomList hetero;
    EXPECT_LT(BytesToAdd(hetero, n), bound);
    EXPECT_EQ(hetero.Count(), n);
}

}  // namespace
