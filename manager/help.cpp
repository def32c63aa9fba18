// The Help menu: the about box and the help page beside the program.
#include <string>

#include "brindle_config.h"
#include "manager/form1.h"
#include "manager/texts.h"
#include "platform/files/files.h"

namespace brindle::manager {

void Form1::mnuAbout_Click() { MsgBox(texts::About(BRINDLE_CONTACT)); }

// The page is doc/tamsel.htm of the current directory, which start-up made the
// program's own; the desktop's handler for HTML files opens it, without a shell.
void Form1::mnuHelp_Click() {
  const std::string page =
      files::ResolvePath(files::JoinPath(files::CurrentDirectory(), std::string(texts::kHelpPage)));
  if (!files::FileExists(page)) {
    MsgBox(texts::HelpNotOpened(page, "the file does not exist"));
    return;
  }
  if (const Status opened = Desktop().opener.Open(page); !opened.ok()) {
    MsgBox(texts::HelpNotOpened(page, opened.message()));
  }
}

}  // namespace brindle::manager
