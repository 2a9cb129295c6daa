// Compiled, not run: a OneBased list is written as its values, and its
// storage is no way around the index check.
#include <cstdint>

#include <lab48/one_based.hpp>

constexpr lab::OneBased<std::int16_t, 15> kItems = {{{4, 12, 26}}};  // the rest 0

int Read(int i) {
#ifdef LAB_UNCHECKED_STORAGE
  return kItems.items_[static_cast<unsigned>(i)];
#else
  return kItems[i] + kItems[15];
#endif
}
