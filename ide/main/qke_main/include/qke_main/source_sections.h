// The source cut into its sections, and the source written back section
// by section: a save from the visual editor keeps the text of every
// section whose structures did not change and writes only the changed
// ones in the generated form.
//
// Names are read as the language reads them (the tape reader's
// delimiters end them; the letters of code page 1250 are a name's).
//
// Sections. A block (`comment`, `settings`, `driver`, `channel`, `var`,
// `data`, `application` ...: a line that holds only the block's word, up
// to the line that ends in `end_WORD;`) is one section, keyed by its word.
// The blocks of instruments (`instrument`, `timer`, `framework`) are cut
// further: their opening line, each instrument (a line `CLASS NAME;` up to
// its `end_CLASS;` at the same indentation, keyed "WORD/CLASS NAME@OWNER"
// with the owner its line `owner = OWNER;` names) and their closing line.
// The data block is cut so too: its opening line, each of its sections
// (a line `KEYWORD [NAME]...` up to its `end_KEYWORD;` at the same
// indentation, keyed "data/KEYWORD NAME") and its closing line. A var,
// const or channel block of its own is the data block's section of that
// keyword ("data/var"), as the generator writes it there. The lines
// before a section (blank lines, text outside the blocks) go with it as
// its lead; what follows the last section is the tail.
//
// Writing back (MergeSections): the text generated from the structures when
// the source was read (baseline) says what each section of the source stands
// for, the text generated now (generated) what it stands for after the edits.
// A section whose generated text did not change keeps the source's own text;
// a changed one keeps its own text too where only statements changed: the
// baseline's and the generated lines aligned, each line that differs is one
// statement outside the procedures; a changed statement that the source
// holds once (by its text, or, written otherwise, by its opening word)
// alone takes the generated text, in its place; a statement gone is taken
// out (with its line when it stood alone there); a new one comes as a line
// of its own after the source's line of the statement before it (before
// that of the statement after it when it comes first), with that line's
// indentation. Any other change (a block opened or closed, a statement the
// source does not hold once) makes the section take the generated text
// after the source's lead. An instrument renamed, or one whose owner was
// renamed, is the same section under its new key: where the sections gone
// and those new between two kept ones pair one for one, each pair of the
// same block and class and differing in the name alone or in the owner
// alone, the source's section takes the change as a changed one (a rename
// rewrites its heading alone). One that is gone from the
// structures is dropped; one the generator does not write stays as it is; a
// new one comes after the section that precedes it in the generated text (a
// new section of the data block inside the source's data block). A changed
// var, const or channel block of the source's own stays a block of its own,
// its generated lines without the data block's indentation. The sections keep
// the source's order unless the edits reordered them (then the generated text
// is taken whole), and the generated lines take the source's line ends.
//
// Threads: any (plain text). Errors: MergeSections answers false when the
// source cannot be cut (a block without its end), when the sections of a
// block lie apart in it, when a new section of the data block has no data
// block to go into, or when a block the generator writes inside another
// (login, inside settings) stands on its own while that other changed; the
// caller then writes the generated text whole.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qke_main {

struct TSourceSection {
  std::string Key;
  std::size_t Start = 0;  // the lead's first character
  std::size_t Body = 0;   // the section's first line
  std::size_t End = 0;    // past its last line's end
};

// The sections of a source in their order; false when a block has no end.
bool CutSections(const std::string& text, std::vector<TSourceSection>& sections);

// The source written back (see the header's opening) into merged.
bool MergeSections(const std::string& source, const std::string& baseline, const std::string& generated,
                   std::string& merged);

}  // namespace qke_main
