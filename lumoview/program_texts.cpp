#include "lumoview/program_texts.h"

#include <algorithm>
#include <cstring>

#include "lumoview/program_text.h"

namespace brindle::lumoview {

void ProgramTexts::Load(const PdbBodies& bodies) {
  clear();
  const std::size_t count = bodies.size();
  // Texts are their bodies with a CR per line: an eighth more holds lines of eight
  // characters and up, and some characters of two bytes; past that the buffer grows.
  const std::size_t bytes = bodies.Bytes().size();
  std::size_t capacity = bytes + bytes / 8 + ProgramTextRoom(0);
  // Not zeroed: every byte of a text is written before it is read. The buffer of the
  // texts loaded before serves again when nothing views it any more and it is big
  // enough (a database read again after a HotSync): its memory is already there.
  std::shared_ptr<char[]> texts = std::move(spare_);
  if (texts && texts.use_count() == 1 && spareCapacity_ >= capacity) {
    capacity = spareCapacity_;
  } else {
    texts.reset(new char[capacity]);
  }
  std::size_t size = 0;
  std::vector<std::size_t> ends;
  ends.reserve(count);
  const std::string_view allBodies = bodies.Bytes();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view body = bodies[i];
    // The bodies behind this one may be read, never used.
    const auto behind = static_cast<std::size_t>(allBodies.data() + allBodies.size() -
                                                 (body.data() + body.size()));
    const std::size_t room = ProgramTextRoom(body.size());
    if (capacity - size < room) {
      capacity = std::max(2 * capacity, size + room);
      std::shared_ptr<char[]> grown(new char[capacity]);
      std::memcpy(grown.get(), texts.get(), size);
      texts = std::move(grown);
    }
    size += WriteProgramText(body, texts.get() + size, behind);
    ends.push_back(size);
  }
  const std::string_view all(texts.get(), size);
  views_.reserve(count);
  std::size_t begin = 0;
  for (const std::size_t end : ends) {
    views_.push_back(all.substr(begin, end - begin));
    begin = end;
  }
  loaded_ = std::move(texts);
  loadedCapacity_ = capacity;
}

void ProgramTexts::clear() {
  views_.clear();
  changed_.clear();
  // Kept for the next Load, which writes it again only when nothing else holds it.
  spare_ = std::move(loaded_);
  spareCapacity_ = loadedCapacity_;
}

void ProgramTexts::Release() {
  clear();
  spare_.reset();
}

void ProgramTexts::Set(std::size_t i, std::string text) {
  std::string& own = changed_[i];
  own = std::move(text);
  views_[i] = own;
}

void ProgramTexts::push_back(std::string text) {
  views_.emplace_back();
  Set(views_.size() - 1, std::move(text));
}

}  // namespace brindle::lumoview
