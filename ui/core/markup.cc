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

bool IsWhitespace(wchar_t c) { return c > 0 && c <= L' '; }

void SkipWhitespace(wchar_t*& p) {
  while (IsWhitespace(*p)) ++p;
}

void SkipWhitespace(const wchar_t*& p, const wchar_t* end) {
  while (p < end && IsWhitespace(*p)) ++p;
}

// Names are runs of letters and digits (the C runtime's wide class), '_' and ':'. ASCII, nearly
// every name character in a skin, is answered without the runtime call.
bool IsNameCharacter(wchar_t c) {
  if (c < 0x80) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
           c == L'_' || c == L':';
  }
  return iswalnum(c) != 0;
}

void SkipIdentifier(wchar_t*& p) {
  while (*p != 0 && IsNameCharacter(*p)) ++p;
}

struct Entity {
  const wchar_t* text;
  size_t length;
  wchar_t value;
};

constexpr Entity kEntities[] = {
    {L"&amp;", 5, L'&'}, {L"&lt;", 4, L'<'}, {L"&gt;", 4, L'>'},
    {L"&quot;", 6, L'"'}, {L"&apos;", 6, L'\''},
};

// The entity at p, or null. The comparison stops at the text's NUL, so it never reads past it.
const Entity* MatchEntity(const wchar_t* p) {
  for (const Entity& entity : kEntities) {
    if (wcsncmp(p, entity.text, entity.length) == 0) return &entity;
  }
  return nullptr;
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
  element_count_ = 0;
  element_capacity_ = 0;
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
  int length = size == 0 ? 0
                         : MultiByteToWideChar(CP_UTF8, 0, data, static_cast<int>(size), text,
                                               static_cast<int>(size));
  if (size != 0 && length <= 0) {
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
    element_capacity_ = static_cast<uint32_t>(capacity);
  }
  *row_out = element_count_++;
  elements_[*row_out] = MarkupElement{0, 0, 0, 0, 0};
  return true;
}

bool Markup::Parse() {
  free(elements_);
  elements_ = nullptr;
  element_count_ = 0;
  element_capacity_ = 0;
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
    SkipWhitespace(p);
    if (*p == 0 && parent <= 1) return true;
    if (*p != L'<') return Fail(L"Expected start tag", p);
    if (p[1] == L'/') return true;
    *p++ = 0;
    SkipWhitespace(p);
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
  SkipIdentifier(p);
  wchar_t* name_end = p;
  size_t name_length = static_cast<size_t>(name_end - name);
  if (*p == 0) return Fail(L"Error parsing element name", p);
  if (!ParseAttributes(p)) return false;
  SkipWhitespace(p);
  if (p[0] == L'/' && p[1] == L'>') {
    elements_[row].data = Offset(p);
    *p = 0;
    p += 2;
  } else {
    if (*p != L'>') return Fail(L"Expected start-tag closing", p);
    ++p;
    elements_[row].data = Offset(p);
    wchar_t* text_end = p;
    DecodeText(p, text_end, L'<');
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
  SkipWhitespace(p);
  if (wcsncmp(p, name, name_length) != 0) return Fail(L"Unmatched closing tag", p);
  p += name_length;
  SkipWhitespace(p);
  if (*p != L'>') return Fail(L"Unmatched closing tag", p);
  ++p;
  return true;
}

// Attributes after an element name. Each becomes name NUL, a space where '=' was, the opening
// quote, the decoded value and NUL, so the attribute map can later walk them in place.
bool Markup::ParseAttributes(wchar_t*& p) {
  if (*p == L'>') return true;
  // "<Name/>" keeps its '/' so that it reads as an empty element like "<Name />".
  if (!(p[0] == L'/' && p[1] == L'>')) *p++ = 0;
  SkipWhitespace(p);
  while (*p != 0 && *p != L'>' && *p != L'/') {
    wchar_t* name_end = p;
    SkipIdentifier(name_end);
    p = name_end;
    SkipWhitespace(p);
    if (*p != L'=') return Fail(L"Error while parsing attributes", p);
    *p = L' ';
    *name_end = 0;
    ++p;
    SkipWhitespace(p);
    if (*p != L'"') return Fail(L"Expected attribute value", p);
    ++p;
    wchar_t* value_end = p;
    DecodeText(p, value_end, L'"');
    if (*p == 0) return Fail(L"Error while parsing attribute string", p);
    *value_end = 0;
    if (value_end != p) *p = L' ';
    ++p;
    SkipWhitespace(p);
  }
  return true;
}

// Decodes entities in place up to the stop character (not consumed). The write position never
// runs ahead of the read position; the units freed in between become spaces so that later scans
// over the shortened text stay on safe ground.
bool Markup::DecodeText(wchar_t*& p, wchar_t*& write_end, wchar_t stop) {
  // Until the first entity (or folded space) the text stays where it is: only scan.
  while (*p != 0 && *p != stop && *p != L'&' && (preserve_whitespace_ || *p != L' ')) ++p;
  wchar_t* w = p;
  while (*p != 0 && *p != stop) {
    if (*p == L'&') {
      const Entity* entity = MatchEntity(p);
      if (entity != nullptr) {
        *w++ = entity->value;
        p += entity->length;
      } else {
        *w++ = *p++;
      }
    } else if (*p == L' ') {
      *w++ = *p++;
      if (!preserve_whitespace_) SkipWhitespace(p);
    } else {
      if (IS_HIGH_SURROGATE(*p) && IS_LOW_SURROGATE(p[1])) *w++ = *p++;
      *w++ = *p++;
    }
  }
  for (wchar_t* q = w + 1; q < p; ++q) *q = L' ';
  write_end = w;
  return true;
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

int MarkupNode::GetAttributeCount() {
  if (owner_ == nullptr) return 0;
  if (attribute_count_ == 0) MapAttributes();
  return attribute_count_;
}

const wchar_t* MarkupNode::GetAttributeName(int index) {
  if (index < 0 || index >= GetAttributeCount()) return L"";
  return owner_->text_ + attributes_[index].name;
}

const wchar_t* MarkupNode::GetAttributeValue(int index) {
  if (index < 0 || index >= GetAttributeCount()) return L"";
  return owner_->text_ + attributes_[index].value;
}

bool MarkupNode::GetAttributeValue(const wchar_t* name, std::wstring* value_out) {
  if (name == nullptr) return false;
  int count = GetAttributeCount();
  for (int i = 0; i < count; ++i) {
    if (wcscmp(owner_->text_ + attributes_[i].name, name) != 0) continue;
    const wchar_t* value = owner_->text_ + attributes_[i].value;
    value_out->assign(value, wcsnlen(value, kMaxAttributeValueLength));
    return true;
  }
  return false;
}

bool MarkupNode::HasAttribute(const wchar_t* name) {
  std::wstring ignored;
  return GetAttributeValue(name, &ignored);
}

// Walks the attribute area between the element name and its data: name NUL, whitespace (where
// '=' was), quote, value NUL, and so on. Every step is bounded by the data offset.
void MarkupNode::MapAttributes() {
  attribute_count_ = 0;
  const wchar_t* text = owner_->text_;
  const MarkupElement& element = owner_->elements_[row_];
  const wchar_t* end = text + element.data;
  const wchar_t* p = text + element.name;
  while (p < end && *p != 0) ++p;
  ++p;
  while (p < end && attribute_count_ < kMaxAttributes) {
    SkipWhitespace(p, end);
    if (p >= end) return;
    uint32_t name = static_cast<uint32_t>(p - text);
    while (p < end && *p != 0) ++p;
    ++p;
    SkipWhitespace(p, end);
    if (p >= end || *p != L'"') return;
    ++p;
    attributes_[attribute_count_].name = name;
    attributes_[attribute_count_].value = static_cast<uint32_t>(p - text);
    ++attribute_count_;
    while (p < end && *p != 0) ++p;
    ++p;
  }
}

}  // namespace ui
