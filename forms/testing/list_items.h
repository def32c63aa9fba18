// The texts of a list box's or combo box's items, in order, for comparing a whole list.
#pragma once

#include <string>
#include <vector>

namespace brindle::forms::testing {

template <class List>
std::vector<std::string> ListItems(const List& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.ListCount(); ++i) items.push_back(list.List(i));
  return items;
}

}  // namespace brindle::forms::testing
