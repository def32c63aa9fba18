// The text of a multi-line box between the model and Qt's plain-text editor. Internal to
// forms/qt.
//
// The model holds PC text, where CR LF ends a line; the editor has line breaks only and
// would turn a CR or LF of its own into one. Such a CR or LF is shown as its visible sign
// (U+240D, U+240A) and comes back as itself, and the editor's text is read raw (its plain
// form turns a no-break space into a space), so that the model gets back exactly what it
// put in, plus the user's edits. A line break made in the editor (Enter, Shift+Enter) is
// CR LF in the model; a sign typed by the user comes back as the character it stands for.
#pragma once

#include <QString>
#include <string>

class QPlainTextEdit;

namespace brindle::forms::qt {

// The model's UTF-8 text as the editor shows it.
QString ToEditor(const std::string& text);

// The editor's text as the model holds it, in UTF-8.
std::string FromEditor(const QPlainTextEdit& edit);

}  // namespace brindle::forms::qt
