// The answer check: judges a lab program's answers against the reference
// answers of its variant and writes the results report "rezr.pas".
#pragma once

#include <cstdint>
#include <initializer_list>

#include <lab48/one_based.hpp>
#include <lab48/real48.hpp>

namespace lab {

// Element 1: the variant, 1 to 10. Elements 2 to 15: item codes (10 task +
// sub-variant) in answer order, ended by a 0.
using ItemList = OneBased<std::int16_t, 15>;
namespace item_list_detail {

// Each refusal reads past the end of an array at the number of the ItemList
// element at fault (the variant is element 1, the first item code element 2).
// Both compilers print that number and the line that reads, whose comment says
// what the element must hold; GCC prints the array's name too.
struct AVariantIs1To10 {
  bool refused;
};
struct AnItemCodeIs10TimesTaskPlusSubVariant {
  bool refused;
};
struct AtMost14ItemCodes {
  bool refused;
};
template <class Reason>
inline constexpr Reason kItemListElement[1] = {};

constexpr void RefuseVariant(int element) {
  if (!kItemListElement<AVariantIs1To10>[element].refused) throw "refused";  // this ItemList element is the variant: 1 to 10
}
constexpr void RefuseItemCode(int element) {
  if (!kItemListElement<AnItemCodeIs10TimesTaskPlusSubVariant>[element].refused) throw "refused";  // this ItemList element is no item code: 10 * task + sub-variant, task 1 to 8, sub-variant 1 to 10 (11 to 90)
}
constexpr void RefuseCount(int element) {
  if (!kItemListElement<AtMost14ItemCodes>[element].refused) throw "refused";  // an ItemList has room for 14 item codes, elements 2 to 15
}

}  // namespace item_list_detail

// An ItemList checked as it is built, at compile time:
//   constexpr auto ItemList = lab::Items(3, {13, 23, 33, 43, 53, 63, 73, 83});
// The variant must be 1 to 10 and each code name a task of the reference table
// (10 task + sub-variant: 11 to 90), at most 14 of them; the 0 that ends the
// list is added here.
consteval ItemList Items(int variant, std::initializer_list<int> codes) {
  ItemList list;
  if (variant < 1 || variant > 10) item_list_detail::RefuseVariant(1);
  list[1] = static_cast<std::int16_t>(variant);
  int element = 2;
  for (const int code : codes) {
    if (element > ItemList::kSize) item_list_detail::RefuseCount(element);
    if (code < 11 || code > 90) item_list_detail::RefuseItemCode(element);
    list[element++] = static_cast<std::int16_t>(code);
  }
  return list;
}

// Element k: the answer to the item in ItemList element k + 1.
using AnswerList = OneBased<Real48, 15>;

// The two editions of the check. Edition 1 shows only the prompt and writes
// the report to the file alone; edition 2 shows the report too, calls an empty
// surname "Zorb" and waits for Enter at the end.
enum class Edition { kFileOnly = 1, kFileAndScreen = 2 };

// The absolute tolerance of an answer: the Real48 nearest to 0.01.
inline constexpr Real48 Tolerance = 0.01_r48;

// Asks for the surname, judges each item and writes the report; the answers
// are the check's own copy. Any failing file or console operation ends the
// program with the run-time error of the statement that called; "rezr.pas" is
// created before anything is shown. The surname is read through the keyboard
// of ReadLn and Read (lab48/keyboard.hpp).
void CheckResults(const ItemList& items, AnswerList answers, Edition edition,
                  SourcePlace where = SourcePlace::Here());

}  // namespace lab
