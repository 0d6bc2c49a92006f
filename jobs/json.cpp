// SPDX-License-Identifier: GPL-2.0-or-later
#include "jobs/json.h"

#include <cstdio>

#include "ui/cp437.h"

namespace hauler::jobs {

namespace {

// Control characters are kept as bytes below 32 (escaped in the string);
// the rest of CP437 becomes its glyph.
std::string Cp437ToUtf8ForJson(std::string_view text) {
  std::string s;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F)
      s += static_cast<char>(c);
    else
      AppendUtf8(s, Cp437ToUnicode(c));
  }
  return s;
}

void WriteString(std::string& out, std::string_view cp437) {
  out += '"';
  for (unsigned char c : Cp437ToUtf8ForJson(cp437)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

}  // namespace

JsonValue JsonValue::Array(std::vector<JsonValue> items) {
  JsonValue v;
  v.type_ = Type::kArray;
  v.items_ = std::move(items);
  return v;
}

JsonValue JsonValue::Object(std::initializer_list<JsonMember> rows) {
  JsonValue v;
  v.type_ = Type::kObject;
  v.Add(rows);
  return v;
}

JsonValue JsonValue::TextOrNull(std::string_view cp437) {
  return cp437.empty() ? JsonValue() : JsonValue(cp437);
}

void JsonValue::Add(std::initializer_list<JsonMember> rows) {
  for (const JsonMember& m : rows) {
    keys_.emplace_back(m.key);
    items_.push_back(m.value);
  }
}

void JsonValue::WriteTo(std::string& out) const {
  switch (type_) {
    case Type::kNull:
      out += "null";
      return;
    case Type::kBool:
      out += bool_ ? "true" : "false";
      return;
    case Type::kNumber:
      out += std::to_string(number_);
      return;
    case Type::kText:
      WriteString(out, text_);
      return;
    case Type::kArray:
    case Type::kObject:
      break;
  }
  const bool object = type_ == Type::kObject;
  out += object ? '{' : '[';
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (i > 0) out += ',';
    if (object) {
      // The keys are the listing's own ASCII names.
      out += '"';
      out += keys_[i];
      out += "\":";
    }
    items_[i].WriteTo(out);
  }
  out += object ? '}' : ']';
}

}  // namespace hauler::jobs
