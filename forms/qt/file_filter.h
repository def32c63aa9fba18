// The common dialog's filter text in the form the Qt file dialog takes.
#pragma once

#include <string>
#include <vector>

namespace brindle::forms::qt {

// "Text files (*.txt)|*.txt|All files|*.*" -> {"Text files (*.txt)", "All files (*.*)"}.
// Patterns split by ';' become space-separated. A trailing "(...)" in a description is
// replaced by the real patterns so they are not shown twice; a description without a
// pattern gets "*". An empty filter gives no entries.
std::vector<std::string> QtNameFilters(const std::string& filter);

}  // namespace brindle::forms::qt
