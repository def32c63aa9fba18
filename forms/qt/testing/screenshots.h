// Screenshots of a program's window for its README, made by its tests.
#pragma once

#include <string>

#include "forms/form.h"

namespace brindle::forms::qt::testing {

// Renders the loaded form (SaveScreenshot) into fileName in the current folder, and
// also into $BRINDLE_SCREENSHOTS when that names a folder: the way the pictures under
// docs/ are refreshed. The path written in the current folder, or empty with *error.
std::string SaveReadmeScreenshot(Form& form, const std::string& fileName, std::string* error);

}  // namespace brindle::forms::qt::testing
