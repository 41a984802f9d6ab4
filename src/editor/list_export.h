#pragma once
// The list export: a text file for the WendoEdit list tool, one line per member in
// table order with the place the member takes in a pack written by Save (see
// archive::ArchiveSession::listLines), in CP932 like the names in it.

namespace editor {

class Document;
class Questions;
class Texts;
struct Settings;

// Asks for the list's file (starting in the list folder, proposing the table's own
// name) and writes it; a list over an archive's table or pack is refused before
// anything is written. The list folder follows the choice.
void exportMemberList(Document& document, Settings& settings, Questions& questions, const Texts& texts);

}  // namespace editor
