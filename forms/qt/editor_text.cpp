/*
 * Both directions walk the text one UTF-16 unit at a time and build a new string, so a sign
 * introduced in one function needs its counterpart in the other.
 */
#include "forms/qt/editor_text.h"

#include <QPlainTextEdit>
#include <QTextDocument>

#include "forms/qt/bindings.h"

namespace brindle::forms::qt {

namespace {

constexpr char16_t kShownCr = 0x240D;  // SYMBOL FOR CARRIAGE RETURN
constexpr char16_t kShownLf = 0x240A;  // SYMBOL FOR LINE FEED

}  // namespace

QString ToEditor(const std::string& text) {
  const QString in = ToQt(text);
  QString out;
  out.reserve(in.size());
  for (qsizetype i = 0; i < in.size(); ++i) {
    const QChar c = in[i];
    // The pair is tested before a lone CR, and the extra step skips its LF: CR LF CR becomes one
    // line break and one U+240D.
    if (c == u'\r' && i + 1 < in.size() && in[i + 1] == u'\n') {
      out += u'\n';
      ++i;
    } else if (c == u'\r') {
      out += QChar(kShownCr);
    } else if (c == u'\n') {
      out += QChar(kShownLf);
    } else {
      out += c;
    }
  }
  return out;
}

std::string FromEditor(const QPlainTextEdit& edit) {
  const QString raw = edit.document()->toRawText();
  QString out;
  out.reserve(raw.size() + raw.size() / 16);
  for (const QChar c : raw) {
    switch (c.unicode()) {
      case u'\n':
      // Raw text separates blocks with U+2029 and marks a Shift+Enter break with U+2028.
      case QChar::ParagraphSeparator:
      case QChar::LineSeparator:
        out += QStringLiteral("\r\n");
        break;
      case kShownCr:
        out += u'\r';
        break;
      case kShownLf:
        out += u'\n';
        break;
      default:
        out += c;
    }
  }
  return FromQt(out);
}

}  // namespace brindle::forms::qt
