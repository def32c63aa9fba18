#include "tools/reg/hive_tree.h"

#include "platform/codepage/codepage.h"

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
  Close();
  if (path.empty()) {
    key_ = HKEY_CURRENT_USER;
    return ERROR_SUCCESS;
  }
  const LONG status = RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, access, &key_);
  if (status != ERROR_SUCCESS) key_ = nullptr;
  owned_ = status == ERROR_SUCCESS;
  return status;
}

LONG OpenKey::Create(const std::string& path) {
  Close();
  if (path.empty()) {
    key_ = HKEY_CURRENT_USER;
    return ERROR_SUCCESS;
  }
  DWORD disposition = 0;
  const LONG status =
      RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key_, &disposition);
  if (status != ERROR_SUCCESS) key_ = nullptr;
  owned_ = status == ERROR_SUCCESS;
  return status;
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

LONG ReadValues(HKEY key, std::vector<Value>* values) {
  values->clear();
  DWORD nameCap = 256;
  DWORD dataCap = 1024;
  for (DWORD index = 0;;) {
    std::string name(nameCap, '\0');
    std::string data(dataCap, '\0');
    DWORD nameLen = nameCap;
    DWORD dataLen = dataCap;
    DWORD type = 0;
    const LONG status = RegEnumValueA(key, index, name.data(), &nameLen, nullptr, &type,
                                      reinterpret_cast<BYTE*>(data.data()), &dataLen);
    if (status == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (status == ERROR_MORE_DATA) {
      if (nameCap >= kMaxBuffer || dataCap >= kMaxBuffer) return status;
      nameCap *= 2;
      dataCap = dataLen > dataCap ? dataLen : dataCap * 2;
      continue;
    }
    if (status != ERROR_SUCCESS) return status;
    name.resize(nameLen);
    data.resize(dataLen);
    values->push_back(Value{std::move(name), type, std::move(data)});
    ++index;
  }
}

LONG ReadSubkeyNames(HKEY key, std::vector<std::string>* names) {
  names->clear();
  DWORD cap = 256;
  for (DWORD index = 0;;) {
    std::string name(cap, '\0');
    const LONG status = RegEnumKeyA(key, index, name.data(), cap);
    if (status == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (status == ERROR_MORE_DATA && cap < kMaxBuffer) {
      cap *= 2;
      continue;
    }
    if (status != ERROR_SUCCESS) return status;
    if (const std::size_t end = name.find('\0'); end != std::string::npos) name.resize(end);
    names->push_back(std::move(name));
    ++index;
  }
}

LONG DeleteTree(const std::string& path) {
  std::vector<std::string> subkeys;
  {
    OpenKey key;
    if (LONG status = key.Open(path, KEY_ALL_ACCESS); status != ERROR_SUCCESS) return status;
    if (LONG status = ReadSubkeyNames(key.get(), &subkeys); status != ERROR_SUCCESS) {
      return status;
    }
  }
  for (const std::string& sub : subkeys) {
    if (LONG status = DeleteTree(Join(path, sub)); status != ERROR_SUCCESS) return status;
  }
  return RegDeleteKeyA(HKEY_CURRENT_USER, path.c_str());
}

std::string StoredPath(const std::string& path) {
  std::string stored;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    std::string name = path.substr(start, end - start);
    OpenKey parent;
    std::vector<std::string> subkeys;
    if (parent.Open(stored, KEY_READ) == ERROR_SUCCESS &&
        ReadSubkeyNames(parent.get(), &subkeys) == ERROR_SUCCESS) {
      for (std::string& sub : subkeys) {
        if (SameName(sub, name)) {
          name = std::move(sub);
          break;
        }
      }
    }
    stored = Join(stored, name);
    start = end + 1;
  }
  return stored;
}

LONG CollectTree(const std::string& path, std::vector<regfile::Operation>* ops) {
  OpenKey key;
  if (LONG status = key.Open(path, KEY_READ); status != ERROR_SUCCESS) return status;
  regfile::Operation create;
  create.kind = regfile::Operation::Kind::kCreateKey;
  create.key = path;
  ops->push_back(create);
  std::vector<Value> values;
  if (LONG status = ReadValues(key.get(), &values); status != ERROR_SUCCESS) return status;
  for (Value& v : values) {
    regfile::Operation set;
    set.kind = regfile::Operation::Kind::kSetValue;
    set.key = path;
    set.name = std::move(v.name);
    set.type = v.type;
    set.data = std::move(v.data);
    ops->push_back(std::move(set));
  }
  std::vector<std::string> subkeys;
  if (LONG status = ReadSubkeyNames(key.get(), &subkeys); status != ERROR_SUCCESS) {
    return status;
  }
  for (const std::string& sub : subkeys) {
    if (LONG status = CollectTree(Join(path, sub), ops); status != ERROR_SUCCESS) return status;
  }
  return ERROR_SUCCESS;
}

LONG Apply(const std::vector<regfile::Operation>& ops, const regfile::Operation** failed) {
  using Kind = regfile::Operation::Kind;
  for (const regfile::Operation& op : ops) {
    LONG status = ERROR_SUCCESS;
    OpenKey key;
    switch (op.kind) {
      case Kind::kCreateKey:
        status = key.Create(op.key);
        break;
      case Kind::kDeleteKey:
        status = DeleteTree(op.key);
        if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;
        break;
      case Kind::kSetValue:
        status = key.Create(op.key);
        if (status == ERROR_SUCCESS) {
          status = RegSetValueExA(key.get(), op.name.c_str(), 0, op.type,
                                  reinterpret_cast<const BYTE*>(op.data.data()),
                                  static_cast<DWORD>(op.data.size()));
        }
        break;
      case Kind::kDeleteValue:
        status = key.Open(op.key, KEY_SET_VALUE);
        if (status == ERROR_SUCCESS) status = RegDeleteValueA(key.get(), op.name.c_str());
        if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;
        break;
    }
    if (status != ERROR_SUCCESS) {
      *failed = &op;
      return status;
    }
  }
  return ERROR_SUCCESS;
}

}  // namespace brindle::reg
