// SPDX-License-Identifier: GPL-2.0-or-later
// The listing's JSON, built as data and written in one place: a value is
// null, a Boolean, a number, a CP437 text (written as UTF-8, control
// characters escaped), an array or an object whose members keep their
// order. An object is a table of rows, each a key and its value.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace hauler::jobs {

struct JsonMember;

class JsonValue {
 public:
  JsonValue() = default;  // null
  JsonValue(bool b) : type_(Type::kBool), bool_(b) {}
  template <std::integral T>
  requires(!std::same_as<T, bool>) JsonValue(T n)
      : type_(Type::kNumber), number_(static_cast<std::int64_t>(n)) {}
  JsonValue(std::string cp437) : type_(Type::kText), text_(std::move(cp437)) {}
  JsonValue(std::string_view cp437) : JsonValue(std::string(cp437)) {}
  JsonValue(const char* cp437) : JsonValue(std::string(cp437)) {}

  // An array of the values; an object of the rows.
  static JsonValue Array(std::vector<JsonValue> items);
  static JsonValue Object(std::initializer_list<JsonMember> rows);
  // The text, or null when it is empty.
  static JsonValue TextOrNull(std::string_view cp437);

  // More rows at the end of an object.
  void Add(std::initializer_list<JsonMember> rows);

  // The value as JSON text, UTF-8, without blanks.
  void WriteTo(std::string& out) const;

 private:
  enum class Type { kNull, kBool, kNumber, kText, kArray, kObject };
  Type type_ = Type::kNull;
  bool bool_ = false;
  std::int64_t number_ = 0;
  std::string text_;
  std::vector<JsonValue> items_;   // an array's items, an object's values
  std::vector<std::string> keys_;  // an object's keys
};

struct JsonMember {
  std::string_view key;
  JsonValue value;
};

}  // namespace hauler::jobs
