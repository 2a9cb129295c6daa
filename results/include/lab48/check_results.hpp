// The answer check: judges a lab program's answers against the reference
// answers of its variant and writes the results report "rezr.pas".
#pragma once

#include <cstdint>

#include <lab48/one_based.hpp>
#include <lab48/real48.hpp>

namespace lab {

// Element 1: the variant, 1 to 10. Elements 2 to 15: item codes (10 task +
// sub-variant) in answer order, ended by a 0.
using ItemList = OneBased<std::int16_t, 15>;
// Element k: the answer to the item in ItemList element k + 1.
using AnswerList = OneBased<Real48, 15>;

// The two editions of the check. Edition 1 shows only the prompt and writes
// the report to the file alone; edition 2 shows the report too, calls an empty
// surname "Zorb" and waits for Enter at the end.
enum class Edition { kFileOnly = 1, kFileAndScreen = 2 };

// The absolute tolerance of an answer: the Real48 nearest to 0.01.
inline constexpr Real48 Tolerance = 0.01_r48;
static_assert(Tolerance.ToBytes() == Real48::Bytes{0x7A, 0x71, 0x3D, 0x0A, 0xD7, 0x23});

// Asks for the surname, judges each item and writes the report; the answers
// are the check's own copy. Any failing file or console operation ends the
// program; "rezr.pas" is created before anything is shown.
void CheckResults(const ItemList& items, AnswerList answers, Edition edition);

}  // namespace lab
