// The reference answers of every variant, task and sub-variant.
#pragma once

#include <lab48/one_based.hpp>
#include <lab48/real48.hpp>

namespace lab {

inline constexpr int kVariants = 10;
inline constexpr int kSubVariants = 10;
// A variant's block: 10 task positions of 10 sub-variants; tasks 1 to 8 fill
// slots 1 to 80, slot 10 (task - 1) + sub-variant.
inline constexpr int kBlockSize = 100;

using ReferenceSlots = OneBased<Real48, kVariants * kBlockSize>;
using VariantBlock = OneBased<Real48, kBlockSize>;

// The whole table: block v takes slots 100 (v - 1) + 1 to 100 v.
ReferenceSlots BuildReferenceTable();

// The block of a variant, 1 to 10.
VariantBlock TakeVariantBlock(const ReferenceSlots& table, int variant);

}  // namespace lab
