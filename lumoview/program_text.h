// Between a program record's body (code-page bytes, LF line ends, a zero byte at the end)
// and the editor's text of it (UTF-8, CR LF line ends), for many records at a time: one
// pass per record, no intermediate copies.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brindle::lumoview {

// The editor's text of a body: cut before its first zero byte, a CR in front of every
// LF (AddCR), then UTF-8 in the process's code page. The same as those steps one by one.
std::string ProgramText(std::string_view body);
// The same, appended to *text (whose buffer may so be used again).
void AppendProgramText(std::string_view body, std::string* text);
// The same, written at out, which must have room for ProgramTextRoom(body.size())
// bytes (more than the text takes: the writer copies in fixed-size blocks); returns the
// text's size. readableBehind: how many bytes behind the body may be read (they never
// become part of the text); with a few dozen the body's end is read in place.
std::size_t WriteProgramText(std::string_view body, char* out, std::size_t readableBehind = 0);
std::size_t ProgramTextRoom(std::size_t bodySize);

// Whether text is exactly ProgramText(body), found without building it.
bool IsProgramText(std::string_view text, std::string_view body);

// Whether the body of a program whose text is still ProgramText(body) saves as body
// itself: RemoveCR of the text, back in the code page, and one zero byte give the body
// when it ends in its only zero byte and holds no CR.
bool SavesAsItself(std::string_view body);

// The bytes a record is saved with when its text is ProgramText(body).
std::string SavedBody(std::string_view body);

}  // namespace brindle::lumoview
