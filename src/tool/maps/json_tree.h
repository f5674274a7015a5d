#pragma once
// A JSON document read for the map reader, within bounds: at most kMaxJsonDepth lists and
// objects inside one another, at most kMaxJsonValues values in all, and no key twice in one
// object (the library would keep the last silently, where Tiled takes the first). The values
// are kept side by side in one list and refer to their members by place, so that neither
// reading nor freeing a document recurses or allocates in proportion to its depth, and
// running out of memory anywhere in it is an exception like any other.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::level_tool {

inline constexpr int kMaxJsonDepth = 64;
// A level's map holds under a thousand values; each takes some 120 bytes here.
inline constexpr std::size_t kMaxJsonValues = std::size_t{1} << 17;

struct JsonValue {
  enum class Kind : std::uint8_t {
    kNull,
    kBool,
    kInteger,
    kUnsigned,
    kFloat,
    kString,
    kList,
    kObject
  };
  Kind kind = Kind::kNull;
  bool boolean = false;
  std::int64_t integer = 0;          // kInteger: a negative whole number
  std::uint64_t natural = 0;         // kUnsigned
  double real = 0;                   // kFloat
  std::string text;                  // a string's value; a number as the input writes it
  std::string key;                   // a member's key, in an object
  std::vector<std::size_t> members;  // the places of a list's or object's members, in order

  bool IsNumber() const {
    return kind == Kind::kInteger || kind == Kind::kUnsigned || kind == Kind::kFloat;
  }
  // Any number, as a double.
  double Number() const;
};

class JsonDocument {
 public:
  // A ToolError ("not JSON: ..." or "not a level map: ...") when the text is none or breaks a
  // bound.
  explicit JsonDocument(std::string_view text);

  const JsonValue& root() const { return values_.front(); }
  const JsonValue& at(std::size_t place) const { return values_[place]; }
  // The member of an object with that key, or null.
  const JsonValue* Find(const JsonValue& object, std::string_view key) const;

 private:
  std::vector<JsonValue> values_;
};

// What a value is, for a message that refuses it: a number as written, a string quoted, a
// list or object by its kind only.
std::string Described(const JsonValue& v);

}  // namespace tavro::level_tool
