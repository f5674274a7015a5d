/*
 * Parses JSON text into one flat vector of values, in which lists and objects hold the positions
 * of their members. JsonDocument's constructor runs the library's SAX parser, whose events drive
 * Builder: Open and Close keep a stack of open containers, and Add appends each value and links it
 * to the innermost one. Syntax errors, repeated keys and too many or too deeply nested values end
 * the parse with a ToolError, so a constructed document is never partial. Find and Described then
 * serve lookups and messages.
 */
#include "tool/maps/json_tree.h"

#include <nlohmann/json.hpp>
#include <set>

#include "tool/common/quote.h"
#include "tool/common/tool_error.h"

namespace tavro::level_tool {

namespace {

using Json = nlohmann::json;

// Builds the document from the parser's events.
class Builder final : public nlohmann::json_sax<Json> {
 public:
  explicit Builder(std::vector<JsonValue>& values) : values_(values) {}

  bool null() override {
    Add(JsonValue::Kind::kNull);
    return true;
  }
  bool boolean(bool b) override {
    Add(JsonValue::Kind::kBool).boolean = b;
    return true;
  }
  // Numbers from zero up are stored as kUnsigned whichever event brings them, so kInteger holds
  // only negative ones.
  bool number_integer(number_integer_t n) override {
    if (n >= 0) return number_unsigned(static_cast<number_unsigned_t>(n));
    JsonValue& v = Add(JsonValue::Kind::kInteger);
    v.integer = n;
    v.text = std::to_string(n);
    return true;
  }
  bool number_unsigned(number_unsigned_t n) override {
    JsonValue& v = Add(JsonValue::Kind::kUnsigned);
    v.natural = n;
    v.text = std::to_string(n);
    return true;
  }
  // Keeps the number as written, so that a message shows 1.50 and not a reformatted double.
  bool number_float(number_float_t n, const string_t& written) override {
    JsonValue& v = Add(JsonValue::Kind::kFloat);
    v.real = n;
    v.text = written;
    return true;
  }
  bool string(string_t& s) override {
    Add(JsonValue::Kind::kString).text = std::move(s);
    return true;
  }
  bool binary(binary_t&) override { return true; }  // not in JSON text
  bool start_object(std::size_t) override { return Open(JsonValue::Kind::kObject); }
  bool key(string_t& k) override {
    // insert copies k, so the move below still has the whole key. Each open object has its own
    // set, so a nested object may reuse its parent's keys.
    if (!keys_.back().insert(k).second)
      throw ToolError("not a level map: an object holds the key " + Quoted(k) + " twice");
    key_ = std::move(k);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(JsonValue::Kind::kList); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    throw ToolError("not JSON: " + LibraryMessage(e));
  }

 private:
  // The library's message without its own prefix ("[json.exception.parse_error.101] "),
  // which tells a user nothing, and with the input it quotes (between the first and the last
  // ') cut short.
  static std::string LibraryMessage(const nlohmann::detail::exception& e) {
    std::string what = e.what();
    if (const auto end = what.find("] "); what.starts_with("[") && end != std::string::npos)
      what.erase(0, end + 2);
    const auto open = what.find('\'');
    const auto close = what.rfind('\'');
    // With a single quote mark, open equals close and the message stays whole.
    if (open != std::string::npos && close > open)
      what = what.substr(0, open) +
             Quoted(std::string_view(what).substr(open + 1, close - open - 1)) +
             what.substr(close + 1);
    return what;
  }

  // Links are positions because growing the vector may move its values; for the same reason the
  // returned reference holds only until the next Add.
  JsonValue& Add(JsonValue::Kind kind) {
    if (values_.size() == kMaxJsonValues)
      throw ToolError("not a level map: more than " + std::to_string(kMaxJsonValues) + " values");
    const std::size_t place = values_.size();
    values_.emplace_back().kind = kind;
    if (!open_.empty()) {
      JsonValue& parent = values_[open_.back()];
      parent.members.push_back(place);
      // One key_ is enough for nested objects: an object takes its own key here before its first
      // member's key arrives.
      if (parent.kind == JsonValue::Kind::kObject) values_[place].key = std::move(key_);
    }
    return values_[place];
  }
  bool Open(JsonValue::Kind kind) {
    if (open_.size() == static_cast<std::size_t>(kMaxJsonDepth))
      throw ToolError("not a level map: lists and objects nest more than " +
                      std::to_string(kMaxJsonDepth) + " deep");
    // Add comes before the push, while open_ still ends with the parent; the other way round, the
    // container would be linked to itself.
    Add(kind);
    open_.push_back(values_.size() - 1);
    keys_.emplace_back();
    return true;
  }
  bool Close() {
    open_.pop_back();
    keys_.pop_back();
    return true;
  }

  std::vector<JsonValue>& values_;
  std::vector<std::size_t> open_;            // the lists and objects being read, outermost first
  std::vector<std::set<std::string>> keys_;  // the keys each of them has given so far
  std::string key_;                          // the key of the member that comes next
};

}  // namespace

double JsonValue::Number() const {
  switch (kind) {
    case Kind::kInteger: return static_cast<double>(integer);
    case Kind::kUnsigned: return static_cast<double>(natural);
    default: return real;
  }
}

JsonDocument::JsonDocument(std::string_view text) {
  Builder builder(values_);
  // The result needs no check: the handlers return true or throw, and parse_error throws.
  Json::sax_parse(text, &builder);
}

// Returns null for a missing key. The pointer leads into values_, so it must not outlive the
// document.
const JsonValue* JsonDocument::Find(const JsonValue& object, std::string_view key) const {
  for (const std::size_t place : object.members)
    if (values_[place].key == key) return &values_[place];
  return nullptr;
}

std::string Described(const JsonValue& v) {
  switch (v.kind) {
    case JsonValue::Kind::kNull: return "null";
    case JsonValue::Kind::kBool: return v.boolean ? "true" : "false";
    case JsonValue::Kind::kString: return "the string " + Quoted(v.text);
    case JsonValue::Kind::kList: return "a list";
    case JsonValue::Kind::kObject: return "an object";
    default: return Shown(v.text);
  }
}

}  // namespace tavro::level_tool
