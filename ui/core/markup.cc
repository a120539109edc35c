#include "ui/core/markup.h"

#include <shlwapi.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <wctype.h>
#include <windows.h>

#include "ui/core/global_manager.h"

namespace ui {
namespace {

// One class byte per ASCII code unit; every unit from 0x80 up is an ordinary character that
// may also be a name character (see IsNameCharacter). The parser's inner loops test one table
// entry per unit instead of a chain of comparisons.
enum CharacterClass : uint8_t {
  kWhitespace = 1,  // 1 to 32
  kNameClass = 2,   // ASCII letters, digits, '_' and ':'
  kEndsText = 4,    // NUL, '<' and '&': where element text stops being plain
  kEndsValue = 8,   // NUL, '"' and '&': the same for attribute values
  kFoldable = 16,   // ' ', which starts a run to fold when whitespace is not preserved
};

struct CharacterTable {
  uint8_t classes[128];
};

constexpr CharacterTable MakeCharacterTable() {
  CharacterTable table = {};
  for (int c = 1; c <= 32; ++c) table.classes[c] |= kWhitespace;
  for (int c = 0; c < 128; ++c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
        c == ':') {
      table.classes[c] |= kNameClass;
    }
  }
  table.classes[0] |= kEndsText | kEndsValue;
  table.classes['&'] |= kEndsText | kEndsValue;
  table.classes['<'] |= kEndsText;
  table.classes['"'] |= kEndsValue;
  table.classes[' '] |= kFoldable;
  return table;
}

constexpr CharacterTable kCharacters = MakeCharacterTable();

// The class tests sit inside the parser's innermost loops; a call per character would cost more
// than the test, and the size-optimising build would not inline them on its own.
#define MARKUP_INLINE inline __attribute__((always_inline))

MARKUP_INLINE bool HasClass(wchar_t c, unsigned classes) {
  return c < 128 && (kCharacters.classes[c] & classes) != 0;
}

MARKUP_INLINE bool IsWhitespace(wchar_t c) { return HasClass(c, kWhitespace); }

// The scanning helpers take and return the position instead of moving a reference, so that the
// position stays in a register through the loop.
wchar_t* SkipWhitespace(wchar_t* p) {
  while (IsWhitespace(*p)) ++p;
  return p;
}

// The first unit at or after p of one of the classes: a run of plain text is scanned two units a
// step (p[1] is read only after p[0] proved not to be the NUL).
wchar_t* FindClass(wchar_t* p, unsigned classes) {
  for (;; p += 2) {
    if (HasClass(p[0], classes)) return p;
    if (HasClass(p[1], classes)) return p + 1;
  }
}

// Names are runs of letters and digits (the C runtime's wide class), '_' and ':'. ASCII, nearly
// every name character in a skin, is answered from the table.
MARKUP_INLINE bool IsNameCharacter(wchar_t c) {
  if (c < 128) return (kCharacters.classes[c] & kNameClass) != 0;
  return iswalnum(c) != 0;
}

wchar_t* SkipIdentifier(wchar_t* p) {
  while (IsNameCharacter(*p)) ++p;
  return p;
}

// The entity at p ('&'): its character and length, or length 0. Each comparison stops at the
// first differing unit, so it never reads past the text's NUL.
inline bool Follows(const wchar_t* p, const char* rest) {
  for (; *rest != 0; ++p, ++rest) {
    if (*p != static_cast<wchar_t>(*rest)) return false;
  }
  return true;
}

size_t MatchEntity(const wchar_t* p, wchar_t* value_out) {
  switch (p[1]) {
    case L'a':
      if (Follows(p + 2, "mp;")) return *value_out = L'&', 5;
      if (Follows(p + 2, "pos;")) return *value_out = L'\'', 6;
      return 0;
    case L'l':
      return Follows(p + 2, "t;") ? (*value_out = L'<', 4) : 0;
    case L'g':
      return Follows(p + 2, "t;") ? (*value_out = L'>', 4) : 0;
    case L'q':
      return Follows(p + 2, "uot;") ? (*value_out = L'"', 6) : 0;
    default:
      return 0;
  }
}

// Units of a well-formed UTF-8 sequence of two to four bytes at p (p < end, *p >= 0x80), written
// to out; 0 for anything else (overlong forms, surrogates, values past U+10FFFF, a cut
// sequence), which the caller hands to the system converter instead.
int DecodeSequence(const uint8_t* p, const uint8_t* end, wchar_t* out) {
  auto is_continuation = [](uint8_t b) { return (b & 0xC0) == 0x80; };
  uint8_t lead = p[0];
  if (lead >= 0xC2 && lead <= 0xDF) {
    if (end - p < 2 || !is_continuation(p[1])) return 0;
    out[0] = static_cast<wchar_t>(((lead & 0x1F) << 6) | (p[1] & 0x3F));
    return 1;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (end - p < 3 || !is_continuation(p[1]) || !is_continuation(p[2])) return 0;
    uint32_t c = ((lead & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    out[0] = static_cast<wchar_t>(c);
    return 1;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (end - p < 4 || !is_continuation(p[1]) || !is_continuation(p[2]) ||
        !is_continuation(p[3])) {
      return 0;
    }
    uint32_t c = ((lead & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) |
                 (p[3] & 0x3F);
    if (c < 0x10000 || c > 0x10FFFF) return 0;
    c -= 0x10000;
    out[0] = static_cast<wchar_t>(0xD800 | (c >> 10));
    out[1] = static_cast<wchar_t>(0xDC00 | (c & 0x3FF));
    return 2;
  }
  return 0;
}

// UTF-8 to UTF-16 into out (room for size units); returns the units written, or -1. ASCII is
// copied in a tight loop and well-formed sequences are decoded here. From the first malformed
// sequence on, the rest goes to MultiByteToWideChar, so ill-formed input comes out exactly as
// the system decodes it: a decoder starts afresh after an ASCII byte or a complete sequence, and
// a malformed one never starts later than that.
int Utf8ToUtf16(const char* data, size_t size, wchar_t* out) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(data);
  const uint8_t* end = p + size;
  wchar_t* w = out;
  while (p < end) {
    while (end - p >= 4) {
      uint32_t four;
      memcpy(&four, p, 4);
      if ((four & 0x80808080u) != 0) break;
      w[0] = p[0];
      w[1] = p[1];
      w[2] = p[2];
      w[3] = p[3];
      p += 4;
      w += 4;
    }
    if (*p < 0x80) {
      *w++ = *p++;
      continue;
    }
    int units = DecodeSequence(p, end, w);
    if (units == 0) {
      int rest = static_cast<int>(end - p);
      int rest_units = MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(p), rest, w,
                                           rest);
      return rest_units <= 0 ? -1 : static_cast<int>(w - out) + rest_units;
    }
    p += units == 2 ? 4 : (*p >= 0xE0 ? 3 : 2);
    w += units;
  }
  return static_cast<int>(w - out);
}

void CopyCut(wchar_t* destination, size_t capacity, const wchar_t* source) {
  size_t i = 0;
  if (source != nullptr) {
    for (; i + 1 < capacity && source[i] != 0; ++i) destination[i] = source[i];
  }
  destination[i] = 0;
}

}  // namespace

Markup::~Markup() { Release(); }

void Markup::Release() {
  free(text_);
  text_ = nullptr;
  free(elements_);
  elements_ = nullptr;
  free(first_attributes_);
  first_attributes_ = nullptr;
  element_count_ = 0;
  element_capacity_ = 0;
  free(attributes_);
  attributes_ = nullptr;
  attribute_count_ = 0;
  attribute_capacity_ = 0;
}

bool Markup::Load(const wchar_t* text) {
  Release();
  if (text == nullptr) text = L"";
  size_t length = wcslen(text);
  wchar_t* copy = static_cast<wchar_t*>(malloc((length + 1) * sizeof(wchar_t)));
  if (copy == nullptr) {
    FailFile(L"Out of memory");
    return false;
  }
  memcpy(copy, text, (length + 1) * sizeof(wchar_t));
  return TakeWideText(copy, length);
}

bool Markup::TakeWideText(wchar_t* text, size_t length) {
  text_ = text;
  text_[length] = 0;
  if (Parse()) return true;
  Release();
  return false;
}

bool Markup::LoadFromUtf8(const char* data, size_t size) {
  Release();
  if (size > 2 && memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
    data += 3;
    size -= 3;
  }
  if (size >= static_cast<size_t>(INT_MAX) / sizeof(wchar_t)) {
    FailFile(L"File too large");
    return false;
  }
  // A UTF-8 byte never yields more than one UTF-16 unit, so one conversion pass into a buffer
  // of that bound is enough.
  wchar_t* text = static_cast<wchar_t*>(malloc((size + 1) * sizeof(wchar_t)));
  if (text == nullptr) {
    FailFile(L"Out of memory");
    return false;
  }
  int length = Utf8ToUtf16(data, size, text);
  if (length < 0) {
    free(text);
    FailFile(L"Could not read file");
    return false;
  }
  return TakeWideText(text, static_cast<size_t>(length));
}

// Reads the whole file (a relative path lies below the resource root); the content is always
// UTF-8. The four file errors leave the error location empty.
bool Markup::LoadFromFile(const std::wstring& path) {
  Release();
  std::wstring full_path = path;
  if (PathIsRelativeW(path.c_str())) full_path = GlobalManager::GetResourcePath() + path;
  HANDLE file = CreateFileW(full_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    FailFile(L"Error opening file");
    return false;
  }
  DWORD size_high = 0;
  DWORD size = GetFileSize(file, &size_high);
  if (size == 0 && size_high == 0) {
    CloseHandle(file);
    FailFile(L"File is empty");
    return false;
  }
  if (size_high != 0 || size == INVALID_FILE_SIZE || size > kMaxFileSize) {
    CloseHandle(file);
    FailFile(L"File too large");
    return false;
  }
  char* bytes = static_cast<char*>(malloc(size));
  DWORD read = 0;
  BOOL ok = bytes != nullptr && ReadFile(file, bytes, size, &read, nullptr);
  CloseHandle(file);
  if (!ok || read != size) {
    free(bytes);
    FailFile(L"Could not read file");
    return false;
  }
  bool parsed = LoadFromUtf8(bytes, size);
  free(bytes);
  return parsed;
}

MarkupNode Markup::GetRoot() {
  if (element_count_ < 2) return MarkupNode();
  return MarkupNode(this, 1);
}

bool Markup::Fail(const wchar_t* message, const wchar_t* location) {
  CopyCut(error_message_, sizeof(error_message_) / sizeof(error_message_[0]), message);
  CopyCut(error_location_, sizeof(error_location_) / sizeof(error_location_[0]), location);
  return false;
}

void Markup::FailFile(const wchar_t* message) { Fail(message, nullptr); }

// The table grows by half plus 500 rows, so a typical skin needs one allocation.
bool Markup::ReserveElement(uint32_t* row_out) {
  if (element_count_ == 0) element_capacity_ = 0;
  if (element_count_ >= element_capacity_) {
    uint64_t capacity = uint64_t{element_capacity_} + element_capacity_ / 2 + 500;
    if (capacity * sizeof(MarkupElement) > SIZE_MAX / 2) return false;
    void* grown = realloc(elements_, static_cast<size_t>(capacity) * sizeof(MarkupElement));
    if (grown == nullptr) return false;
    elements_ = static_cast<MarkupElement*>(grown);
    grown = realloc(first_attributes_, static_cast<size_t>(capacity) * sizeof(uint32_t));
    if (grown == nullptr) return false;
    first_attributes_ = static_cast<uint32_t*>(grown);
    element_capacity_ = static_cast<uint32_t>(capacity);
  }
  *row_out = element_count_++;
  elements_[*row_out] = MarkupElement{0, 0, 0, 0, 0};
  first_attributes_[*row_out] = attribute_count_;
  return true;
}

// Records one attribute of the element being parsed. The table grows like the element table.
bool Markup::AddAttribute(const wchar_t* name, const wchar_t* value) {
  if (attribute_count_ >= attribute_capacity_) {
    uint64_t capacity = uint64_t{attribute_capacity_} + attribute_capacity_ / 2 + 500;
    if (capacity * sizeof(AttributePosition) > SIZE_MAX / 2) return false;
    void* grown = realloc(attributes_, static_cast<size_t>(capacity) * sizeof(AttributePosition));
    if (grown == nullptr) return false;
    attributes_ = static_cast<AttributePosition*>(grown);
    attribute_capacity_ = static_cast<uint32_t>(capacity);
  }
  attributes_[attribute_count_++] = AttributePosition{Offset(name), Offset(value)};
  return true;
}

bool Markup::Parse() {
  free(elements_);
  elements_ = nullptr;
  free(first_attributes_);
  first_attributes_ = nullptr;
  element_count_ = 0;
  element_capacity_ = 0;
  attribute_count_ = 0;
  uint32_t reserved = 0;
  if (!ReserveElement(&reserved)) return Fail(L"Out of memory", nullptr);
  error_message_[0] = 0;
  error_location_[0] = 0;
  wchar_t* p = text_;
  return ParseElements(p, 0, 0);
}

// The elements of one nesting level below parent. Returns at the end of the text or in front of
// the "</" that closes the parent (the caller reads the end tag).
bool Markup::ParseElements(wchar_t*& p, uint32_t parent, int depth) {
  uint32_t previous = 0;
  for (;;) {
    p = SkipWhitespace(p);
    if (*p == 0 && parent <= 1) return true;
    if (*p != L'<') return Fail(L"Expected start tag", p);
    if (p[1] == L'/') return true;
    *p++ = 0;
    p = SkipWhitespace(p);
    if (*p == L'!' || *p == L'?') {
      // Comments, declarations and processing instructions are skipped whole.
      const wchar_t* found = wcsstr(p, *p == L'!' ? L"->" : L"?>");
      p = found != nullptr ? const_cast<wchar_t*>(found) + 2 : p + wcslen(p);
      continue;
    }
    uint32_t row = 0;
    if (!ParseElement(p, parent, depth, &row)) return false;
    if (previous != 0) {
      elements_[previous].next_sibling = row;
    } else if (parent != 0) {
      elements_[parent].first_child = row;
    }
    previous = row;
  }
}

// One element from its name to the end of its end tag (or of its empty-element tag).
bool Markup::ParseElement(wchar_t*& p, uint32_t parent, int depth, uint32_t* row_out) {
  uint32_t row = 0;
  if (!ReserveElement(&row)) return Fail(L"Out of memory", p);
  *row_out = row;
  elements_[row].name = Offset(p);
  elements_[row].parent = parent;
  wchar_t* name = p;
  p = SkipIdentifier(p);
  wchar_t* name_end = p;
  size_t name_length = static_cast<size_t>(name_end - name);
  if (*p == 0) return Fail(L"Error parsing element name", p);
  if (!ParseAttributes(p)) return false;
  p = SkipWhitespace(p);
  if (p[0] == L'/' && p[1] == L'>') {
    elements_[row].data = Offset(p);
    *p = 0;
    p += 2;
  } else {
    if (*p != L'>') return Fail(L"Expected start-tag closing", p);
    ++p;
    elements_[row].data = Offset(p);
    wchar_t* text_end = p;
    DecodeText(p, text_end, kEndsText);
    if (*p == 0) {
      // A document may end inside its root or inside a direct child of the root.
      if (parent >= 2) return Fail(L"Expected end-tag start", p);
      *name_end = 0;
      return true;
    }
    if (p[1] != L'/') {
      if (depth + 1 >= kMaxDepth) return Fail(L"Nesting too deep", p + 1);
      if (!ParseElements(p, row, depth + 1)) return false;
    }
    if (p[0] == L'<' && p[1] == L'/') {
      *text_end = 0;
      if (!ParseEndTag(p, name, name_length)) return false;
    }
  }
  *name_end = 0;
  return true;
}

bool Markup::ParseEndTag(wchar_t*& p, const wchar_t* name, size_t name_length) {
  *p = 0;
  p += 2;
  p = SkipWhitespace(p);
  for (size_t i = 0; i < name_length; ++i) {
    if (p[i] != name[i]) return Fail(L"Unmatched closing tag", p);
  }
  p += name_length;
  p = SkipWhitespace(p);
  if (*p != L'>') return Fail(L"Unmatched closing tag", p);
  ++p;
  return true;
}

// Attributes after an element name. Each becomes name NUL, a space where '=' was, the opening
// quote, the decoded value and NUL; the first 64 of each element are recorded in the attribute
// table as they are read.
bool Markup::ParseAttributes(wchar_t*& p) {
  if (*p == L'>') return true;
  // "<Name/>" keeps its '/' so that it reads as an empty element like "<Name />".
  if (!(p[0] == L'/' && p[1] == L'>')) *p++ = 0;
  p = SkipWhitespace(p);
  int recorded = 0;
  while (*p != 0 && *p != L'>' && *p != L'/') {
    wchar_t* name = p;
    p = SkipIdentifier(p);
    wchar_t* name_end = p;
    p = SkipWhitespace(p);
    if (*p != L'=') return Fail(L"Error while parsing attributes", p);
    *p = L' ';
    *name_end = 0;
    ++p;
    p = SkipWhitespace(p);
    if (*p != L'"') return Fail(L"Expected attribute value", p);
    ++p;
    wchar_t* value = p;
    wchar_t* value_end = p;
    DecodeText(p, value_end, kEndsValue);
    if (*p == 0) return Fail(L"Error while parsing attribute string", p);
    *value_end = 0;
    if (value_end != p) *p = L' ';
    ++p;
    if (recorded < MarkupNode::kMaxAttributes) {
      if (!AddAttribute(name, value)) return Fail(L"Out of memory", p);
      ++recorded;
    }
    p = SkipWhitespace(p);
  }
  return true;
}

// Decodes entities in place up to the character that ends the text (stop_class: kEndsText or
// kEndsValue; not consumed). The write position never runs ahead of the read position; the units
// freed in between become spaces, so the buffer never holds a stale terminator inside a tag.
void Markup::DecodeText(wchar_t*& p, wchar_t*& write_end, unsigned stop_class) {
  unsigned special = stop_class | (preserve_whitespace_ ? 0 : kFoldable);
  wchar_t stop = stop_class == kEndsText ? L'<' : L'"';
  // Until the first entity (or folded space) the text stays where it is: only scan.
  p = FindClass(p, special);
  wchar_t* w = p;
  while (*p != 0 && *p != stop) {
    if (*p == L'&') {
      wchar_t value = 0;
      size_t length = MatchEntity(p, &value);
      if (length != 0) {
        *w++ = value;
        p += length;
      } else {
        *w++ = *p++;
      }
    } else if (*p == L' ') {
      *w++ = *p++;
      if (!preserve_whitespace_) p = SkipWhitespace(p);
    }
    // Ordinary characters up to the next one that needs a look; a surrogate pair is copied
    // unit by unit, never split from its partner.
    while (!HasClass(*p, special)) *w++ = *p++;
  }
  for (wchar_t* q = w + 1; q < p; ++q) *q = L' ';
  write_end = w;
}

MarkupNode::MarkupNode(Markup* owner, uint32_t row) : owner_(owner), row_(row) {
  if (owner_ == nullptr || row_ == 0 || row_ >= owner_->element_count_) {
    owner_ = nullptr;
    row_ = 0;
  }
}

MarkupNode MarkupNode::GetParent() const {
  if (owner_ == nullptr) return MarkupNode();
  return MarkupNode(owner_, owner_->elements_[row_].parent);
}

MarkupNode MarkupNode::GetChild() const {
  if (owner_ == nullptr) return MarkupNode();
  return MarkupNode(owner_, owner_->elements_[row_].first_child);
}

MarkupNode MarkupNode::GetSibling() const {
  if (owner_ == nullptr) return MarkupNode();
  return MarkupNode(owner_, owner_->elements_[row_].next_sibling);
}

bool MarkupNode::HasChildren() const {
  return owner_ != nullptr && owner_->elements_[row_].first_child != 0;
}

const wchar_t* MarkupNode::GetName() const {
  if (owner_ == nullptr) return L"";
  return owner_->text_ + owner_->elements_[row_].name;
}

int MarkupNode::GetAttributeCount() const {
  if (owner_ == nullptr) return 0;
  uint32_t next_row = row_ + 1;
  uint32_t end = next_row < owner_->element_count_ ? owner_->first_attributes_[next_row]
                                                   : owner_->attribute_count_;
  return static_cast<int>(end - owner_->first_attributes_[row_]);
}

const wchar_t* MarkupNode::GetAttributeName(int index) const {
  if (index < 0 || index >= GetAttributeCount()) return L"";
  return owner_->text_ + owner_->attributes_[owner_->first_attributes_[row_] + index].name;
}

const wchar_t* MarkupNode::GetAttributeValue(int index) const {
  if (index < 0 || index >= GetAttributeCount()) return L"";
  return owner_->text_ + owner_->attributes_[owner_->first_attributes_[row_] + index].value;
}

// The value of the first attribute with exactly this name, or null.
const wchar_t* MarkupNode::FindAttribute(const wchar_t* name) const {
  if (name == nullptr) return nullptr;
  int count = GetAttributeCount();
  for (int i = 0; i < count; ++i) {
    if (wcscmp(GetAttributeName(i), name) == 0) return GetAttributeValue(i);
  }
  return nullptr;
}

bool MarkupNode::GetAttributeValue(const wchar_t* name, std::wstring* value_out) const {
  const wchar_t* value = FindAttribute(name);
  if (value == nullptr) return false;
  value_out->assign(value, wcsnlen(value, kMaxAttributeValueLength));
  return true;
}

bool MarkupNode::HasAttribute(const wchar_t* name) const { return FindAttribute(name) != nullptr; }

}  // namespace ui
