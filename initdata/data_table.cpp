/*
 * Holds the data table and copies slices of it for the callers. The values are kept as hexadecimal
 * text, which Decode turns into Real48 values through HexDigit while the program is compiled, so
 * at run time FillArray only checks its arguments and copies. Since the values are made from
 * stored bytes and not from decimals, no rounding can change them.
 */
#include <lab48/data_table.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace lab {

namespace {

// The stored bytes of each value, exponent byte first, as 12 hexadecimal digits;
// row k holds values 10k + 1 to 10k + 10. These bytes are the table itself.
inline constexpr std::array<std::string_view, kDataTableSize> kStoredBytes = {
    /*   1 */ "7ADDC9AF385F", "80D91EAE3619", "80CB1E153D24", "8043303CE67D", "7E09FC744B67", "7EEAFE93BA28",
              "7BC1171CE171", "7BDB1FDE2973", "7E737CECE277", "7FC7FE68EE30",
    /*  11 */ "7F3C5F95060B", "7EC744A36B39", "80B3C0F1111E", "792A9D4FEA79", "80521F926B62", "7FF7BBD8FD74",
              "804200CE5D02", "7CA8146E0B04", "7F506181BC0C", "7E42870A1F43",
    /*  21 */ "80D84F133E7E", "8072CF4B2939", "7F1D9DCAD431", "7FD23B66B71E", "805E30553C27", "807151C8F65D",
              "8083DE1BC328", "7F48E1426A28", "7EA30407F851", "803DEF9B0268",
    /*  31 */ "807BA01AD17A", "8053DFDBEF3D", "806EEEDDD674", "7EA7413ED91C", "8049D0BD595A", "7F8F41D3846A",
              "808800C60468", "80025E31665F", "7EFCFA1C7D7C", "80616EF7721B",
    /*  41 */ "8013DECA0462", "80C2A15CBF6B", "802D5097B466", "8036B0E8E53B", "7FD2639B217B", "801DAF29D878",
              "7F395FBC8458", "7E65C86A2061", "809C9015FD76", "80CE0093AB1A",
    /*  51 */ "80D7F001F55E", "8000DE7CCF31", "801FAE6F3C45", "7FFA9E292569", "7F12627DEF45", "7FB102E1E236",
              "7FFF3D9EB428", "80869E8D8F59", "80E4A0C6B570", "80BD01295B0F",
    /*  61 */ "7DDC82685704", "7C63E480EB57", "7EAB06ADFC7E", "8003D04EA406", "803C2E9B9A04", "7FD6A19D4A29",
              "7C56F9916726", "80C01F445326", "7F08412B561B", "7EFDBC112C34",
    /*  71 */ "806D6E00410F", "8049AF89A97F", "80B21F4DE876", "7E0C47621262", "7E448898030A", "802D315FF635",
              "80E3A01F6E6B", "7E18BD71573D", "8022B2F94C1C", "80F15EC25C4D",
    /*  81 */ "7D5EF0E8CD34", "7E4E81FC0701", "7FC3A0608764", "7EAB8022E645", "8007EE159D37", "7E2C42565C39",
              "809E4F4FE538", "7FD0222FF912", "809CD00ADD59", "804B91815E51",
    /*  91 */ "7D028DA9265E", "7D087029D063", "7FF9018C8A16", "80DBBF40FD2B", "806AEF3FF16A", "804300FE1622",
              "80A8FE11EB4B", "8008E1043830", "7E7408AAB36D", "7C3B1CA93319",
    /* 101 */ "80D41F64D070", "7E6E3CAA2A50", "7FE7C0681251", "802451FD3D37", "80EE0EEC224D", "7FA2E16CF136",
              "7EFB4260960C", "7E538789C432", "7E7B03F9FD2A", "800080CEEA61",
    /* 111 */ "7F593C396619", "7E3688201839", "7ED0BDA0E842", "7F9FDEEA0B7F", "802BB04E352F", "7C281039271D",
              "7F2DBD4FB819", "80DE10874501", "7F30E3EFDC58", "7F8662440543",
    /* 121 */ "80BF80FB0D5D", "7F97DCA2785E", "7E4A06091C5A", "7FA09CF4003B", "7B093D8E2B3D", "7E0F4514A204",
              "807D1E69910E", "80E25FF2A915", "7FD3036D1255", "80F69DBA4D12",
    /* 131 */ "80B70F833D3C", "80562F40D426", "7CA1E308F137", "7F511D52DC34", "802670C0EE05", "805AD1FD5467",
              "7F6001172763", "7EB2FE348D00", "80676E793D66", "80D881062A3C",
    /* 141 */ "7EFF077E7267", "7FB6BE52DA59", "7EFCFAAFE023", "7EBBBAD5064C", "7EAD410C3203", "7A6F0D88EA0F",
              "7E2843C2E84B", "802E6F97486B", "801961A38F7C", "80E87038E903",
    /* 151 */ "7A213200E21B", "80723122AB12", "801E909D9A14", "7DF6EFB3F725", "801ECF944105", "807AEECD8738",
              "8018A1AA5226", "80A321BD8A51", "7F2E641DAA5B", "80CD90676D4A",
    /* 161 */ "7F60804F3C77", "7F857F462619", "7FD0BF558545", "7F1BE25A1818", "7FB11D84674A", "7D166FBFD71F",
              "7F0B24ACB656", "8040D17C1B33", "8063FF14C550", "7B88BFDF9518",
    /* 171 */ "80273FBE9100", "7EF8C1A3D43A", "80E4EF7EDF4A", "8086E1D29A61", "808D7E5AE36B", "80555159A016",
              "80D770330A2E", "80FC40780834", "8007AFE64B00", "7E263846C96D",
    /* 181 */ "80229E40E66A", "7F06C0A83F68", "7F3EDD13003A", "803FEF2BAE26", "8011BE6CC54B", "80A59EF6755F",
              "7BF7D22D9E3E", "7E8EFA7C785E", "805AFE02953B", "7F089FE8E535",
    /* 191 */ "804E000FD67E", "7F3AE406463A", "809B3E4A8B04", "806181BC122C", "7F46BE8FC621", "7EA8789BB876",
              "7E67387FC276", "803440AEFC1C", "7F50C03C853B", "7F2E5F8F705F",
};

// Takes only 0 to 9 and upper-case A to F, and checks nothing: the digits come before the letters
// in the character code, so one comparison tells them apart. A lower-case a would give 42, so new
// table entries must be in upper case.
constexpr int HexDigit(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

// Builds the whole table from kStoredBytes, keeping its order. It has to stay usable in a constant
// expression, because DataTable is a constexpr variable; a step that can only be done at run time
// would stop the build.
constexpr OneBased<Real48, kDataTableSize> Decode() {
  OneBased<Real48, kDataTableSize> table;
  for (int i = 1; i <= kDataTableSize; ++i) {
    // The strings are numbered from 0 and the table from 1, so DataTable[1] comes from string 0
    // and DataTable[200] from string 199.
    const std::string_view hex = kStoredBytes[static_cast<std::size_t>(i - 1)];
    Real48::Bytes bytes{};
    for (std::size_t k = 0; k < bytes.size(); ++k) {
      // Byte k is made of digits 2k and 2k + 1, the high half first. In the first entry, 7A gives
      // 7 * 16 + 10 = 122 for byte 0, and DD gives 13 * 16 + 13 = 221 for byte 1. Each string
      // therefore needs exactly two digits for each byte.
      bytes[k] = static_cast<std::uint8_t>(HexDigit(hex[2 * k]) * 16 + HexDigit(hex[2 * k + 1]));
    }
    table[i] = Real48::FromBytes(bytes);
  }
  return table;
}

}  // namespace

// Decoded at compile time: the table is constant data of the program, and
// no code runs before main to build it.
constexpr OneBased<Real48, kDataTableSize> DataTable = Decode();

void FillArray(std::int16_t nc, std::int16_t kc, SliceArray& dest, SourcePlace where) {
  // This comes before the range check on purpose: with a count of zero or less, any start is
  // accepted and dest stays as it was. IsValidSlice refuses a negative count, so in the other
  // order such a call would be a run-time error.
  if (kc <= 0) return;
  // From here kc is at least 1. The check must precede the copy, which has no bounds of its own:
  // nc = 195 with kc = 10 would read up to entry 204 of 200. The error is reported at the caller's
  // place, passed in as where.
  if (!IsValidSlice(nc, kc)) RunError(RunErrorCode::kRangeCheck, where);
  // The slice is within both arrays, so its elements are copied unchecked, in
  // increasing order, each as its bytes.
  std::copy_n(DataTable.begin() + (nc - 1), kc, dest.begin());
}

}  // namespace lab
