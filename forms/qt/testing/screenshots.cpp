/*
 * Renders the form into the current folder first, then copies that file to the folder named by the
 * environment variable, if it is set and not empty. A failure of either step gives an empty path.
 */
#include "forms/qt/testing/screenshots.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "forms/qt/view.h"

namespace brindle::forms::qt::testing {

std::string SaveReadmeScreenshot(Form& form, const std::string& fileName, std::string* error) {
  const std::string here = (std::filesystem::current_path() / fileName).string();
  if (const Status saved = SaveScreenshot(form, here); !saved.ok()) {
    if (error != nullptr) *error = saved.message();
    return {};
  }
  const char* docs = std::getenv("BRINDLE_SCREENSHOTS");
  if (docs != nullptr && *docs != '\0') {
    // With an error_code, copy_file reports failure here and does not throw. The picture in the
    // current folder stays even then.
    std::error_code failed;
    std::filesystem::copy_file(here, std::filesystem::path(docs) / fileName,
                               std::filesystem::copy_options::overwrite_existing, failed);
    if (failed) {
      if (error != nullptr) *error = "cannot write " + fileName + " into " + docs + ": " + failed.message();
      return {};
    }
  }
  return here;
}

}  // namespace brindle::forms::qt::testing
