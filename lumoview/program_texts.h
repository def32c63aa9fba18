// The editor's texts of every program of a database (UTF-8, CR LF line ends). A text is
// made from its record's body when it is first asked for, by the editor or by the
// program list (whose lines are the same texts), rather than all of them at load: a
// database of many programs is open as soon as it is read. A text changed since the
// load, or a new one, is a string of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/pdb.h"
#include "forms/controls.h"

namespace brindle::lumoview {

class ProgramTexts {
 public:
  // Replaces every text by ProgramText of each body; the bodies are kept (Bodies).
  void Load(PdbBodies bodies);
  // No texts and no bodies.
  void clear();

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Text i, made now if it was not asked for before; valid until it is set again or the
  // texts are loaded or cleared.
  std::string_view operator[](std::size_t i) const;

  void Set(std::size_t i, std::string text);
  void push_back(std::string text);
  // Whether text i is still the one loaded, never set since (it may not be made yet).
  bool AsLoaded(std::size_t i) const {
    return i < Bodies().size() && (changed_.empty() || changed_.count(i) == 0);
  }

  // The bodies of the last Load, in record order.
  const PdbBodies& Bodies() const;

  // The texts as loaded, for a list's lines keyed by record index: each is made when the
  // list or the editor first reads it, and the two share it. The source lives as long as
  // any holder of it, and its texts never change.
  std::shared_ptr<const forms::ListBox::LineTexts> Loaded() const;

 private:
  class Store;
  std::shared_ptr<Store> loaded_;
  std::size_t size_ = 0;
  // Texts set since the load, by index; a node's string stays where it is.
  std::unordered_map<std::size_t, std::string> changed_;
};

}  // namespace brindle::lumoview
