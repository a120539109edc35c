#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace ui {

class Markup;

// One row of the element table: offsets into the owner's text buffer and row indexes.
struct MarkupElement {
  uint32_t name;           // offset of the element name
  uint32_t first_child;    // row of the first child, 0 if none
  uint32_t next_sibling;   // row of the next sibling, 0 if none
  uint32_t parent;         // row of the parent, 0 for top-level elements
  uint32_t data;           // offset of the element text (or of the '/' of an empty element)
};

// A handle on one element of a parsed document. A node without owner is invalid and answers
// every query with nothing, so a chain of look-ups never needs checking in between.
class MarkupNode {
 public:
  static constexpr int kMaxAttributes = 64;
  // The by-name look-up copies at most this many characters of the value.
  static constexpr size_t kMaxAttributeValueLength = 499;

  MarkupNode() = default;
  MarkupNode(Markup* owner, uint32_t row);

  bool IsValid() const { return owner_ != nullptr; }
  MarkupNode GetParent() const;
  MarkupNode GetChild() const;
  MarkupNode GetSibling() const;
  bool HasChildren() const;
  const wchar_t* GetName() const;

  int GetAttributeCount();
  const wchar_t* GetAttributeName(int index);
  const wchar_t* GetAttributeValue(int index);
  // First attribute with exactly this name (case-sensitive); copies at most 499 characters of
  // its value into value_out. Returns false (value_out untouched) when there is none.
  bool GetAttributeValue(const wchar_t* name, std::wstring* value_out);
  bool HasAttribute(const wchar_t* name);

 private:
  struct AttributePosition {
    uint32_t name;
    uint32_t value;
  };

  void MapAttributes();

  Markup* owner_ = nullptr;
  uint32_t row_ = 0;
  int attribute_count_ = 0;
  AttributePosition attributes_[kMaxAttributes];
};

// An in-place parser for the skin subset of XML: start, end and empty-element tags, double-quoted
// attributes, five named entities, comments and processing instructions (skipped) and element
// text. The document is one UTF-16 buffer; parsing writes terminators and decoded text into it,
// and elements are rows of one table of offsets.
class Markup {
 public:
  // Nesting deeper than this is refused: the parser, the builder and the control tree all
  // recurse once per level, and a thread has only about 1 MiB of stack.
  static constexpr int kMaxDepth = 256;
  // Largest file LoadFromFile accepts.
  static constexpr uint32_t kMaxFileSize = 4 * 1024 * 1024;

  Markup() = default;
  explicit Markup(bool preserve_whitespace) : preserve_whitespace_(preserve_whitespace) {}
  ~Markup();
  Markup(const Markup&) = delete;
  Markup& operator=(const Markup&) = delete;

  bool Load(const wchar_t* text);
  // A relative path is taken below the resource root. The file is UTF-8, with or without a
  // byte order mark, whatever its declaration says.
  bool LoadFromFile(const std::wstring& path);
  // Parses UTF-8 bytes (a byte order mark is skipped).
  bool LoadFromUtf8(const char* data, size_t size);
  void Release();

  bool IsValid() const { return element_count_ > 1; }
  MarkupNode GetRoot();
  uint32_t GetElementCount() const { return element_count_; }

  void SetPreserveWhitespace(bool preserve) { preserve_whitespace_ = preserve; }
  bool IsPreserveWhitespace() const { return preserve_whitespace_; }

  const wchar_t* GetLastErrorMessage() const { return error_message_; }
  const wchar_t* GetLastErrorLocation() const { return error_location_; }

 private:
  friend class MarkupNode;

  bool Parse();
  bool ParseElements(wchar_t*& p, uint32_t parent, int depth);
  bool ParseElement(wchar_t*& p, uint32_t parent, int depth, uint32_t* row_out);
  bool ParseEndTag(wchar_t*& p, const wchar_t* name, size_t name_length);
  bool ParseAttributes(wchar_t*& p);
  bool DecodeText(wchar_t*& p, wchar_t*& write_end, wchar_t stop);
  bool ReserveElement(uint32_t* row_out);
  bool Fail(const wchar_t* message, const wchar_t* location);
  void FailFile(const wchar_t* message);
  bool TakeWideText(wchar_t* text, size_t length);
  uint32_t Offset(const wchar_t* p) const { return static_cast<uint32_t>(p - text_); }

  wchar_t* text_ = nullptr;
  MarkupElement* elements_ = nullptr;
  uint32_t element_count_ = 0;
  uint32_t element_capacity_ = 0;
  bool preserve_whitespace_ = true;
  wchar_t error_message_[100] = {};
  wchar_t error_location_[50] = {};
};

}  // namespace ui
