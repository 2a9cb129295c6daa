// libFuzzer target: a LineText put together from texts and numbers in fields
// (FixedText and IntegerText, of any value, width and decimals), as the fuzzer
// chooses them. It must hold the line the pieces make, cut at its capacity;
// AddressSanitizer sees any write past its buffer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <lab48/text_form.hpp>
#include <lab48/text_io.hpp>

namespace {

// The input, read from the front; zeros once it is used up.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return position_ == size_; }
  std::uint8_t Byte() { return position_ < size_ ? data_[position_++] : 0; }
  template <class T>
  T Value() {
    T value{};
    unsigned char bytes[sizeof(T)] = {};
    for (auto& b : bytes) b = Byte();
    std::memcpy(&value, bytes, sizeof(T));
    return value;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  lab::LineText line;
  std::string expected;
  while (!in.Empty()) {
    const std::uint8_t what = in.Byte();
    const int width = in.Value<std::uint16_t>() % 1200;
    switch (what % 4) {
      case 0: {
        const std::string text(static_cast<std::size_t>(width), static_cast<char>('a' + what % 26));
        line << text;
        expected += text;
        break;
      }
      case 1: {
        const lab::FieldText field = lab::IntegerText(in.Value<std::int64_t>(), width);
        line << field;
        expected += field.ToString();
        break;
      }
      case 2: {
        const lab::FieldText field = lab::IntegerText(in.Value<std::uint16_t>(), width);
        line << field;
        expected += field.ToString();
        break;
      }
      default: {
        lab::Real48::Bytes bytes{};
        for (auto& b : bytes) b = in.Byte();
        const lab::FieldText field = lab::FixedText(lab::Real48::FromBytes(bytes), width, in.Byte() % 16);
        line << field;
        expected += field.ToString();
        break;
      }
    }
  }
  if (line.View() != std::string_view(expected).substr(0, lab::LineText::kCapacity)) std::abort();
  return 0;
}
