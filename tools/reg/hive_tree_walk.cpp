// The walks of whole key trees: reading, deleting and importing them.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/winreg/key_tree.h"
#include "tools/reg/hive_tree.h"

namespace brindle::reg {

LONG DeleteTree(const std::string& path) {
  return winreg::DeleteKeyTree(HKEY_CURRENT_USER, path.c_str());
}

LONG WalkTree(const std::string& path, const KeyVisit& visit) {
  std::string current;            // the path of the key visited
  std::vector<std::size_t> ends;  // the length of current at each depth on the way there
  return winreg::WalkKeyTree(
      HKEY_CURRENT_USER, path.c_str(), KEY_READ,
      [&](HKEY key, const std::string& name, std::size_t depth) {
        if (depth == 0) {
          current = path;
        } else {
          current.resize(ends[depth - 1]);
          if (!current.empty()) current += '\\';
          current += name;
        }
        ends.resize(depth + 1);
        ends[depth] = current.size();
        return visit(key, current, depth);
      });
}

LONG CollectTree(const std::string& path, std::vector<regfile::Operation>* ops) {
  std::vector<Value> values;
  return WalkTree(path, [&](HKEY key, const std::string& keyPath, std::size_t) {
    regfile::Operation create;
    create.kind = regfile::Operation::Kind::kCreateKey;
    create.key = keyPath;
    ops->push_back(std::move(create));
    if (LONG status = ReadValues(key, &values); status != ERROR_SUCCESS) return status;
    for (Value& v : values) {
      regfile::Operation set;
      set.kind = regfile::Operation::Kind::kSetValue;
      set.key = keyPath;
      set.name = std::move(v.name);
      set.type = v.type;
      set.data = std::move(v.data);
      ops->push_back(std::move(set));
    }
    return ERROR_SUCCESS;
  });
}

LONG KeyCursor::Create(const std::string& path, HKEY* key) {
  *key = nullptr;
  const bool plain = path.find("\\\\") == std::string::npos && path.front() != '\\' &&
                     path.back() != '\\';
  if (path.empty() || !plain) {
    // The root, or a path that the registry is to judge as a whole.
    Forget();
    LONG status = whole_.Create(path);
    *key = whole_.get();
    return status;
  }
  // Keep the open keys of the components that path shares with the last one.
  std::size_t depth = 0;
  std::size_t start = 0;
  for (; depth < levels_.size() && start <= path.size(); ++depth) {
    std::size_t end = std::min(path.find('\\', start), path.size());
    if (path.compare(start, end - start, levels_[depth].name) != 0) break;
    start = end + 1;
  }
  while (levels_.size() > depth) levels_.pop_back();
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('\\', start), path.size());
    const HKEY parent = levels_.empty() ? HKEY_CURRENT_USER : levels_.back().key.get();
    Level& level = levels_.emplace_back();
    level.name = path.substr(start, end - start);
    if (LONG status = level.key.CreateBelow(parent, level.name); status != ERROR_SUCCESS) {
      Forget();
      return status;
    }
    start = end + 1;
  }
  *key = levels_.back().key.get();
  return ERROR_SUCCESS;
}

void KeyCursor::Forget() {
  while (!levels_.empty()) levels_.pop_back();
}

LONG Apply(const std::vector<regfile::Operation>& ops, const regfile::Operation** failed) {
  using Kind = regfile::Operation::Kind;
  KeyCursor cursor;
  for (const regfile::Operation& op : ops) {
    LONG status = ERROR_SUCCESS;
    HKEY created = nullptr;
    OpenKey key;
    switch (op.kind) {
      case Kind::kCreateKey:
        status = cursor.Create(op.key, &created);
        break;
      case Kind::kDeleteKey:
        cursor.Forget();  // its keys may be among those deleted
        status = DeleteTree(op.key);
        if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;
        break;
      case Kind::kSetValue:
        status = cursor.Create(op.key, &created);
        if (status == ERROR_SUCCESS) {
          status = RegSetValueExA(created, op.name.c_str(), 0, op.type,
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
