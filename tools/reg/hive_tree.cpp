#include "tools/reg/hive_tree.h"

#include <memory>

#include "platform/codepage/codepage.h"
#include "platform/winreg/key_tree.h"

namespace brindle::reg {
namespace {

// Grows a buffer until a read fits; the registry reports sizes, but a value may change
// between the size query and the read.
constexpr DWORD kMaxBuffer = 64u << 20;

std::string Join(const std::string& path, const std::string& name) {
  return path.empty() ? name : path + "\\" + name;
}

}  // namespace

OpenKey::~OpenKey() { Close(); }

void OpenKey::Close() {
  if (owned_ && key_ != nullptr) RegCloseKey(key_);
  key_ = nullptr;
  owned_ = false;
}

LONG OpenKey::Open(const std::string& path, REGSAM access) {
  if (path.empty()) {
    Close();
    key_ = HKEY_CURRENT_USER;
    return ERROR_SUCCESS;
  }
  return OpenBelow(HKEY_CURRENT_USER, path, access);
}

LONG OpenKey::OpenBelow(HKEY parent, const std::string& name, REGSAM access) {
  Close();
  const LONG status = RegOpenKeyExA(parent, name.c_str(), 0, access, &key_);
  if (status != ERROR_SUCCESS) key_ = nullptr;
  owned_ = status == ERROR_SUCCESS;
  return status;
}

LONG OpenKey::CreateBelow(HKEY parent, const std::string& name) {
  Close();
  DWORD disposition = 0;
  const LONG status =
      RegCreateKeyExA(parent, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key_, &disposition);
  if (status != ERROR_SUCCESS) key_ = nullptr;
  owned_ = status == ERROR_SUCCESS;
  return status;
}

LONG OpenKey::Create(const std::string& path) {
  if (path.empty()) {
    Close();
    key_ = HKEY_CURRENT_USER;
    return ERROR_SUCCESS;
  }
  return CreateBelow(HKEY_CURRENT_USER, path);
}

bool KeyExists(const std::string& path) {
  OpenKey key;
  return key.Open(path, KEY_READ) == ERROR_SUCCESS;
}

bool SameName(const std::string& a, const std::string& b) {
  const codepage::CodePage& page = codepage::Current();
  return page.UpperUtf8(a) == page.UpperUtf8(b);
}

LONG ReadValue(HKEY key, const std::string& name, Value* value) {
  DWORD type = 0;
  DWORD size = 0;
  LONG status = RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size);
  while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
    std::string data(size, '\0');
    DWORD got = size;
    status = RegQueryValueExA(key, name.c_str(), nullptr, &type,
                              reinterpret_cast<BYTE*>(data.data()), &got);
    if (status == ERROR_SUCCESS) {
      data.resize(got);
      *value = Value{name, type, std::move(data)};
      return ERROR_SUCCESS;
    }
    if (status != ERROR_MORE_DATA || got <= size || got > kMaxBuffer) break;
    size = got;
  }
  return status;
}

LONG ForEachValue(HKEY key, const ValueVisit& visit) {
  std::string name(256, '\0');
  std::string data(1024, '\0');
  for (DWORD index = 0;;) {
    DWORD nameLen = static_cast<DWORD>(name.size());
    DWORD dataLen = static_cast<DWORD>(data.size());
    DWORD type = 0;
    LONG status = RegEnumValueA(key, index, name.data(), &nameLen, nullptr, &type,
                                reinterpret_cast<BYTE*>(data.data()), &dataLen);
    if (status == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (status == ERROR_MORE_DATA) {
      if (name.size() >= kMaxBuffer || data.size() >= kMaxBuffer) return status;
      name.resize(name.size() * 2);
      data.resize(dataLen > data.size() ? dataLen : data.size() * 2);
      continue;
    }
    if (status != ERROR_SUCCESS) return status;
    status = visit(ValueView{std::string_view(name.data(), nameLen), type,
                             std::string_view(data.data(), dataLen)});
    if (status != ERROR_SUCCESS) return status;
    ++index;
  }
}

LONG ReadValues(HKEY key, std::vector<Value>* values) {
  values->clear();
  return ForEachValue(key, [values](const ValueView& v) {
    values->push_back(Value{std::string(v.name), v.type, std::string(v.data)});
    return ERROR_SUCCESS;
  });
}

LONG ReadSubkeyNames(HKEY key, std::vector<std::string>* names) {
  names->clear();
  std::string name;
  for (DWORD index = 0;; ++index) {
    const LONG status = winreg::SubkeyName(key, index, &name);
    if (status == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (status != ERROR_SUCCESS) return status;
    names->push_back(name);
  }
}

std::string StoredPath(const std::string& path) {
  std::string stored;
  auto parent = std::make_unique<OpenKey>();
  bool found = parent->Open("", KEY_READ) == ERROR_SUCCESS;
  std::vector<std::string> subkeys;
  for (std::size_t start = 0; start < path.size();) {
    std::size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    std::string name = path.substr(start, end - start);
    // Below a key that is not there, every name stays as typed.
    if (found && ReadSubkeyNames(parent->get(), &subkeys) == ERROR_SUCCESS) {
      for (std::string& sub : subkeys) {
        if (SameName(sub, name)) {
          name = std::move(sub);
          break;
        }
      }
      auto child = std::make_unique<OpenKey>();
      found = child->OpenBelow(parent->get(), name, KEY_READ) == ERROR_SUCCESS;
      parent = std::move(child);
    }
    stored = Join(stored, name);
    start = end + 1;
  }
  return stored;
}

}  // namespace brindle::reg
