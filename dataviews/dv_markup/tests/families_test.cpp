// The tag families of the HTML compiler, as tables of source and what the
// document holds afterwards: BODY colours and background, links, named
// places and BASE, pictures, lists and their marks, image maps, block
// containers, text styles and FONT. Every case compiles at each step size.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "dv_markup/compiler.h"
#include "dv_markup/viewer.h"
#include "html_dump.h"
#include "html_viewer_fixture.h"
#include "testkit/time_scale.h"

namespace dv_markup::families_test {

using namespace dv_markupb;
using namespace dv_mkupc;
using dv_markup::testing::DumpDocument;
using dv_markup::testing::kStepSizes;
using dv_markup::testing::ParagraphText;

class Families : public dv_markup::testing::HtmlCompilerTest {
 protected:
  // The texts of the paragraphs joined by "|", font marks left out.
  std::string Plain(const std::string& source, std::uint32_t step = 0) {
    std::string got = Texts(source, step);
    for (std::size_t at; (at = got.find("{font ")) != std::string::npos;) got.erase(at, got.find('}', at) - at + 1);
    while (!got.empty() && got.back() == '\n') got.pop_back();
    for (char& ch : got)
      if (ch == '\n') ch = '|';
    return got;
  }
  // The dump's lines that start with one of the prefixes (after blanks),
  // those of the first prefix first, joined by "|".
  std::string Lines(const std::string& dump, std::initializer_list<const char*> prefixes) {
    std::string out;
    for (const std::string prefix : prefixes) {
      std::size_t at = 0;
      while (at < dump.size()) {
        const std::size_t end = dump.find('\n', at);
        std::string line = dump.substr(at, end - at);
        line.erase(0, line.find_first_not_of(' '));
        if (line.rfind(prefix, 0) == 0) out += (out.empty() ? "" : "|") + line;
        at = end == std::string::npos ? dump.size() : end + 1;
      }
    }
    return out;
  }
  std::int32_t TextW(std::uint32_t font, const char* text) {
    return vgr::GetTextW(v_->FontOf(font), 255, text);
  }
};

// --- BODY and colours ------------------------------------------------------------------------------

TEST_F(Families, BodyColoursAndBackground) {
  struct Case {
    const char* source;
    std::uint32_t set;        // DocColorSet
    std::uint32_t index;      // the colour checked
    std::uint32_t color;
    const char* wallpaper;
    std::uint32_t textColor;  // of the paragraph after the tag (kNoColor: none of the page's own)
  };
  const Case cases[] = {
      {"<BODY BGCOLOR=#FF0000>x", 1u << ciPaper, ciPaper, 0x0000FF, "", kNoColor},
      {"<BODY TEXT=Navy>x", 1u << ciText, ciText, 0x800000, "", 0x800000},
      {"<BODY TEXT=NAVY>x", 1u << ciText, ciText, 0x800000, "", 0x800000},
      // A name is taken as soon as it is spelled; DISH is the next name.
      {"<BODY BGCOLOR=REDDISH>x", 1u << ciPaper, ciPaper, 0x0000FF, "", kNoColor},
      {"<BODY BGCOLOR=#FFFFFF>x", 1u << ciPaper, ciPaper, 0xFFFFFF, "", kNoColor},
      {"<BODY TEXT=#0000FF>x", 1u << ciText, ciText, 0xFF0000, "", 0xFF0000},
      {"<BODY LINK=\"#00FF00\" VLINK=purple ALINK=Lime>x", 0x38, ciVisitedLink, 0x800080, "", kNoColor},
      {"<BODY BACKGROUND=images/paper.gif >x", 1u << ciImageFrame, ciImageFrame, 0, "IMAGES/PAPER.GIF", kNoColor},
      {"<BODY BACKGROUND=\"images/paper.gif\">x", 1u << ciImageFrame, ciImageFrame, 0, "IMAGES/PAPER.GIF", kNoColor},
      {"<BODY BACKGROUND=images/paper.gif>x", 0, ciImageFrame, 0, "", kNoColor},
      // Short texts that are no colour end where other values end.
      {"<BODY BGCOLOR=abc TEXT=red>x", (1u << ciPaper) | (1u << ciText), ciText, 0x0000FF, "", 0x0000FF},
      {"<BODY BGCOLOR=#FFF>x", 1u << ciPaper, ciPaper, 0, "", kNoColor},
      {"<BODY BACKGROUND=\"a.gif\">x", 1u << ciImageFrame, ciImageFrame, 0, "A.GIF", kNoColor},
      {"<BODY>x", 0, ciPaper, 0, "", kNoColor},
      {"<BODY  >x", 0, ciPaper, 0, "", kNoColor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    for (std::uint32_t step : kStepSizes) {
      SCOPED_TRACE(step);
      EXPECT_EQ(Plain(c.source, step), "x");
      const THTMLSettings& s = v_->Settings;
      EXPECT_EQ(s.DocColorSet, c.set);
      if (c.set & (1u << c.index)) {
        EXPECT_EQ(s.DocColors[c.index], c.color);
      }
      EXPECT_STREQ(s.Wallpaper.data(), c.wallpaper);
      const auto ps = Paragraphs();
      ASSERT_EQ(ps.size(), 1u);
      EXPECT_EQ(ps[0]->Color, c.textColor);
    }
  }
}

TEST_F(Families, TheBackgroundFileGoesToTheBackgroundComponent) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(::testing::TempDir()) / ("qk_html_wallpaper_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "paper.gif") << "GIF89a";
  ASSERT_NE(v_->WallpaperView, nullptr);
  Run("<BODY BACKGROUND=\"" + (dir / "paper.gif").string() + "\">x");
  EXPECT_EQ(v_->PendingWallpaper, 1u);
  EXPECT_EQ(v_->DataViewCount, 1u);
  std::string expected = "C:" + (dir / "paper.gif").string();
  for (char& c : expected) c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(std::string(v_->WallpaperView->FileName), expected);
  EXPECT_EQ(v_->WallpaperView->DVOptions & kWallpaperOption, kWallpaperOption);
  // A missing file loads nothing and counts no object.
  Run("<BODY BACKGROUND=\"" + (dir / "none.gif").string() + "\">x");
  EXPECT_EQ(v_->PendingWallpaper, 0u);
  EXPECT_EQ(v_->DataViewCount, 0u);
  fs::remove_all(dir);
}

TEST_F(Families, TheBodyIsALevelOfItsOwn) {
  Run("<HTML><HEAD><TITLE>T</TITLE><META NAME=a CONTENT=b></HEAD><BODY>a<P>b</BODY>c</HTML>d");
  const auto ps = Paragraphs();
  ASSERT_EQ(ps.size(), 3u);
  EXPECT_EQ(ParagraphText(*v_, ps[0]), "a");
  EXPECT_EQ(ParagraphText(*v_, ps[1]), "b");
  // After the body the document level goes on until /HTML ends it.
  EXPECT_EQ(ParagraphText(*v_, ps[2]), "c");
  EXPECT_EQ(ps[2]->Flags & pfSpaceAbove, pfSpaceAbove);
  EXPECT_STREQ(v_->Title.data(), "T");
}

// --- Links, named places and BASE --------------------------------------------------------------------

TEST_F(Families, LinksNamedPlacesAndTheBase) {
  struct Case {
    const char* source;
    const char* text;
    const char* records;  // link, target and label lines of the dump
  };
  const Case cases[] = {
      {"<A HREF=x.htm>go</A>", "{link 0}go{/link}", "link 6-8 to \"X.HTM\"|link label \"X.HTM\""},
      {"a<A NAME=top>b</A>", "ab", "target \"#TOP\" at 1"},
      {"<BASE HREF=x:/docs/><A HREF=a.htm>a</A>", "{link 0}a{/link}",
       "link 6-7 to \"X:/DOCS/A.HTM\"|link label \"X:/DOCS/A.HTM\"|target \"FILE:///X:/DOCS/\" at 0"},
      {"<A HREF=x.htm NAME=y>go</A>", "go", "target \"#Y\" at 0"},
      {"<A>go</A>", "go", ""},
      // The second A ends the first anchor level and starts a link of its own.
      {"<A HREF=a>one<A HREF=b>two</A>", "{link 0}one{/link}{link 1}two{/link}",
       "link 6-9 to \"A\"|link 17-20 to \"B\"|link label \"A\"|link label \"B\""},
      // Two links to one URL share its label.
      {"<A HREF=a>1</A><A HREF=a>2</A>", "{link 0}1{/link}{link 1}2{/link}",
       "link 6-7 to \"A\"|link 15-16 to \"A\"|link label \"A\""},
      // The second HREF replaces the first.
      {"<A HREF=a HREF=\"b\">x</A>", "{link 0}x{/link}", "link 6-7 to \"B\"|link label \"B\""},
      // The source ends inside the link: no end mark, the anchor ends there.
      {"<A HREF=a>one", "{link 0}one", "link 6-9 to \"A\"|link label \"A\""},
      // A NAME without a value gives up the tag, not the page.
      {"<A HREF=\"a\" NAME>x</A>y", "xy", "link label \"A\""},
      {"<A HREF=\"a b\">x</A>", "x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    for (std::uint32_t step : kStepSizes) {
      SCOPED_TRACE(step);
      EXPECT_EQ(Plain(c.source, step), c.text);
      EXPECT_EQ(Lines(DumpDocument(*v_), {"link", "target"}), c.records);
    }
  }
  Run("<BASE HREF=x:/docs/>t");
  EXPECT_STREQ(v_->DocumentURL.data(), "X:/DOCS/");
}

// --- Pictures --------------------------------------------------------------------------------------

TEST_F(Families, PicturesTakeTheirAttributes) {
  struct Case {
    const char* source;
    const char* objects;  // the object lines of the dump
    std::uint32_t count;  // DataViewCount
    const char* text;
  };
  const Case cases[] = {
      {"<IMG WIDTH=50% HEIGHT=20 SRC=a.gif>", "object 00000000 align 10 size -50x20 border 2 space 0,0 src \"a.gif\" alt \"\"",
       1, "{object 00000000}"},
      // The blank ends the unquoted SRC as a URL that cannot be read.
      {"<IMG SRC=a.gif WIDTH=50>x", "", 0, "x"},
      {"<IMG WIDTH=50 SRC=a.gif>", "object 00000000 align 10 size 50x0 border 2 space 0,0 src \"a.gif\" alt \"\"", 1,
       "{object 00000000}"},
      {"<IMG ALIGN=left SRC=a.gif>", "object 00000000 align 02 size 0x0 border 2 space 0,0 src \"a.gif\" alt \"\"", 1,
       "{object 00000000}"},
      {"<IMG ALIGN=Middle HSPACE=\" 3 \" VSPACE=4% BORDER=0 DEPTH=auto SRC=\"a b\">x", "", 0, "x"},
      {"<IMG ALIGN=absCenter HSPACE=\" 3 \" VSPACE=4% BORDER=0 DEPTH=auto SRC=\"p.gif\">",
       "object 00000000 align 20 size 0x0 border 0 space 3,-4 src \"p.gif\" alt \"\"", 1, "{object 00000000}"},
      {"<IMG SRC=a><IMG SRC=b><P><IMG SRC=c>",
       "object 00000000 align 10 size 0x0 border 2 space 0,0 src \"a\" alt \"\"|object 00000001 align 10 size 0x0 "
       "border 2 space 0,0 src \"b\" alt \"\"|object 00000000 align 10 size 0x0 border 2 space 0,0 src \"c\" alt \"\"",
       3, "{object 00000000}{object 00000001}|{object 00000000}"},
      {"a<IMG>b", "", 0, "ab"},
      // The failed value took the tag's '>': the text after it stays.
      {"<IMG SRC>x", "", 0, "x"},
      {"<IMG ALT=Logo SRC=l.gif>", "object 00000000 align 10 size 0x0 border 2 space 0,0 src \"l.gif\" alt \"Logo\"", 1,
       "{object 00000000}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    for (std::uint32_t step : kStepSizes) {
      SCOPED_TRACE(step);
      EXPECT_EQ(Plain(c.source, step), c.text);
      EXPECT_EQ(Lines(DumpDocument(*v_), {"object"}), c.objects);
      EXPECT_EQ(v_->DataViewCount, c.count);
    }
  }
  // ALT narrows the placeholder to the text and 4 pixels.
  Run("<IMG ALT=Logo SRC=l.gif>");
  vtree::CAVLTreeElem* e = nullptr;
  ASSERT_TRUE(Paragraphs()[0]->Objects.GetFirst(e) && e);
  const auto* o = static_cast<CDataViewTreeElem*>(e);
  const std::int32_t w = vgr::GetTextW(v_->FontOf(Paragraphs()[0]->Font), 79, "Logo") + 4;
  ASSERT_LT(w, kPlaceholderW);
  EXPECT_EQ(o->Box.width, w);
  EXPECT_EQ(o->Box.height, kPlaceholderH);
}

TEST_F(Families, OnlyInlinePicturesMakeTheParagraphVisible) {
  for (const char* source : {"<IMG ALIGN=left SRC=a>", "<IMG ALIGN=RIGHT SRC=a>", "<IMG SRC=a>"}) {
    SCOPED_TRACE(source);
    CHTMLCompiler* c = Start(source);
    std::uint8_t paraEmpty = 0;
    while (c->Step() == rsBudget) {
    }
    paraEmpty = c->ParaEmpty;
    c->Dispose();
    v_->Compiler = nullptr;
    EXPECT_EQ(paraEmpty, std::string(source).find("ALIGN") != std::string::npos);
  }
}

// --- Lists -----------------------------------------------------------------------------------------

TEST_F(Families, NumberMarksGetTheWidestWidth) {
  std::string source = "<OL>";
  for (int i = 0; i < 11; ++i) source += "<LI>x";
  source += "</OL>after";
  for (std::uint32_t step : kStepSizes) {
    SCOPED_TRACE(step);
    Run(source, step);
    const auto ps = Paragraphs();
    ASSERT_EQ(ps.size(), 12u);
    const std::int32_t widest = TextW(ps[0]->Font, "11") + TextW(ps[0]->Font, ". ");
    ASSERT_GT(widest, TextW(ps[0]->Font, "1") + TextW(ps[0]->Font, ". "));
    for (int i = 0; i < 11; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(ParagraphText(*v_, ps[i]), "{mark}" + std::to_string(i + 1) + ". {column " + std::to_string(widest) + "}x");
      EXPECT_EQ(ps[i]->Indent, widest);
      EXPECT_EQ(ps[i]->Flags & pfHanging, pfHanging);
      EXPECT_EQ(ps[i]->Level, 1);
    }
    EXPECT_EQ(ps[11]->Indent, 0);
    EXPECT_EQ(ps[11]->Level, 0);
    // An outermost list is set apart from the text around it.
    EXPECT_EQ(ps[11]->Flags & pfSpaceAbove, pfSpaceAbove);
  }
}

TEST_F(Families, NumberingStylesStartsAndValues) {
  struct Case {
    const char* source;
    const char* text;
  };
  const Case cases[] = {
      {"<OL><LI>a<LI>b</OL>", "1. a|2. b"},
      {"<OL TYPE=I START=4><LI>x<LI>y</OL>", "IV. x|V. y"},
      {"<OL TYPE=i START=4><LI>x<LI>y</OL>", "iv. x|v. y"},
      {"<OL TYPE=A><LI>x<LI>y</OL>", "A) x|B) y"},
      {"<OL TYPE=a START=27><LI>x</OL>", "aa) x"},
      {"<OL TYPE=disc COMPACT><LI>x</OL>", "1. x"},
      {"<OL><LI>a<LI VALUE=10>b<LI>c</OL>", "1. a|10. b|11. c"},
      // Numbers stay in the 32-bit range.
      {"<OL START=2147483647><LI>a<LI>b</OL>", "2147483647. a|2147483647. b"},
      {"<OL><LI>a<LI VALUE=-2147483647>b<LI>c</OL>", "1. a|-2147483647. b|-2147483646. c"},
      // A bad value ends the attributes; the list goes on.
      {"<OL START=x><LI>a</OL>b", "1. a|b"},
      {"<OL START>a</OL>b", "a|b"},
      {"<UL><LI>x</UL>", "\xE2\x80\xA2 x"},
      {"<UL><LI>a</OL>b", "\xE2\x80\xA2 a|b"},
      {"<LI>x", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    for (std::uint32_t step : kStepSizes) {
      std::string got = Plain(c.source, step);
      for (std::size_t at; (at = got.find("{mark}")) != std::string::npos;) got.erase(at, 6);
      for (std::size_t at; (at = got.find("{column ")) != std::string::npos;) got.erase(at, got.find('}', at) - at + 1);
      EXPECT_EQ(got, c.text) << step;
    }
  }
}

TEST_F(Families, BulletsIndentTheirItem) {
  Run("a<UL><LI> x</UL>");
  const auto ps = Paragraphs();
  ASSERT_EQ(ps.size(), 2u);
  const std::int32_t w = TextW(ps[1]->Font, "\x95 ") + 2;
  EXPECT_EQ(ParagraphText(*v_, ps[1]), "{mark}\xE2\x80\xA2 {column " + std::to_string(w) + "}x");
  EXPECT_EQ(ps[1]->Indent, w);
  EXPECT_EQ(ps[1]->Flags & (pfHanging | pfSpaceAbove), pfHanging | pfSpaceAbove);
  // The bytes: ESC 2, the bullet, a blank, ESC 3 and the width.
  const std::uint8_t* t = v_->Text + ps[1]->Start;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t), 6), std::string("\x1B\x02\x95 \x1B\x03", 6));
  EXPECT_EQ(ReadU32(t + 6), std::uint32_t(w));
}

TEST_F(Families, DepthsOfNestedListsAndDefinitions) {
  struct Case {
    const char* source;
    std::vector<std::int32_t> levels;
  };
  const Case cases[] = {
      {"<DL><DT>t<DD>d<DT>u</DL>x", {0, 1, 0, 0}},
      {"<DL><DD>d</DL>x", {1, 0}},
      {"<UL><LI>a<OL><LI>b<DL><DD>c</DL></OL></UL>x", {1, 2, 3, 0}},
      {"<UL><LI>a<UL><LI>b</UL><LI>c</UL>x", {1, 2, 1, 0}},
      // Outside a list: indented by DD, ended by DT or the end tag.
      {"<DD>d<DT>t<DD>e</DD>f", {1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    for (std::uint32_t step : kStepSizes) {
      Run(c.source, step);
      std::vector<std::int32_t> levels;
      for (auto* p : Paragraphs()) levels.push_back(p->Level);
      EXPECT_EQ(levels, c.levels) << step;
    }
  }
}

TEST_F(Families, ALongListCompilesAndLaysOutInTime) {
  std::string source = "<OL>";
  for (int i = 0; i < 10000; ++i) source += "<LI>item " + std::to_string(i);
  source += "</OL>";
  const auto t0 = std::chrono::steady_clock::now();
  Run(source);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, testkit::Scaled(std::chrono::seconds(2)));
  const auto ps = Paragraphs();
  ASSERT_EQ(ps.size(), 10000u);
  // Laid out while compiling: the last item stands below the first.
  EXPECT_EQ(ps.front()->Indent, ps.back()->Indent);
  EXPECT_GT(ps.back()->Y, ps.front()->Y);
  EXPECT_NE(ps.back()->Lines.first, nullptr);
}

// --- Image maps ------------------------------------------------------------------------------------------

TEST_F(Families, MapsAreasAndTheirPictures) {
  struct Case {
    const char* source;
    const char* text;
    const char* maps;
  };
  const Case cases[] = {
      {"<MAP NAME=m><AREA HREF=\"a.htm\" COORDS=10,20,110,70 SHAPE=circle></MAP>",
       "", "map \"#M\"|area 10,20 101x51 \"a.htm\""},
      {"<MAP NAME=\"m\"><AREA COORDS=\"5, 6,7 ,8\" ALT=x></MAP>", "", "map \"#M\"|area 5,6 3x3 \"\""},
      {"<MAP NAME=m><AREA COORDS=-2147483648,0,2147483647,1></MAP>", "", "map \"#M\"|area -2147483648,0 2147483647x2 \"\""},
      {"a<MAP NAME=m>hidden</MAP>b", "ab", "map \"#M\""},
      // No level without attributes, and the text after it shows.
      {"a<MAP>b</MAP>c", "abc", ""},
      // A map without a name keeps no area.
      {"a<MAP HREF=x><AREA HREF=y COORDS=1,2,3,4></MAP>b", "ab", ""},
      {"<MAP NAME=m><AREA></MAP>", "", "map \"#M\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    for (std::uint32_t step : kStepSizes) {
      SCOPED_TRACE(step);
      EXPECT_EQ(Plain(c.source, step), c.text);
      EXPECT_EQ(Lines(DumpDocument(*v_), {"map", "area"}), c.maps);
    }
  }
}

TEST_F(Families, PicturesAreBoundToTheirMapsAfterTheCompile) {
  for (const char* source : {"<IMG USEMAP=\"#nav\" SRC=a><MAP NAME=nav><AREA HREF=\"x.htm\" COORDS=0,0,9,9></MAP><IMG USEMAP=\"#none\" SRC=b>",
                             "<MAP NAME=nav><AREA HREF=\"x.htm\" COORDS=0,0,9,9></MAP><IMG USEMAP=\"#nav\" SRC=a><IMG USEMAP=\"#none\" SRC=b>"}) {
    SCOPED_TRACE(source);
    Run(std::string("<BASE HREF=x:/docs/>") + source);
    std::vector<CDataViewTreeElem*> objects;
    for (auto* p : Paragraphs()) {
      vtree::CAVLTreeElem* e = nullptr;
      for (bool ok = p->Objects.GetFirst(e); ok && e; ok = p->Objects.GetNext(e, e))
        objects.push_back(static_cast<CDataViewTreeElem*>(e));
    }
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(v_->DVMapList.count, 2u);
    for (auto* o : objects) EXPECT_EQ(o->MapNamePending, 1u);
    v_->AssignMaps();
    ASSERT_EQ(v_->Maps.count, 1u);
    vtree::CAVLTreeElem* m = nullptr;
    v_->Maps.GetFirst(m);
    auto* map = static_cast<CMapLabelTreeElem*>(m);
    EXPECT_STREQ(map->MapName.data(), "X:/DOCS/#NAV");
    const CDataViewTreeElem* bound = std::string(objects[0]->Src.data()) == "a" ? objects[0] : objects[1];
    const CDataViewTreeElem* unbound = bound == objects[0] ? objects[1] : objects[0];
    EXPECT_EQ(bound->Map, map);
    EXPECT_EQ(bound->MapFlags & mfUsesMap, mfUsesMap);
    EXPECT_EQ(bound->MapNamePending, 0u);
    EXPECT_EQ(unbound->Map, nullptr);
    EXPECT_EQ(unbound->MapFlags & mfUsesMap, 0u);
    // The area's link is expanded against the document.
    EXPECT_STREQ(static_cast<CAreaListElem*>(map->Areas.first)->Href.data(), "X:/DOCS/X.HTM");
  }
}

// --- Block containers ------------------------------------------------------------------------------

TEST_F(Families, BlockContainers) {
  struct Case {
    const char* source;
    std::vector<std::int32_t> levels;
    std::vector<std::uint32_t> narrowed;  // pfNarrowed of each paragraph
  };
  const Case cases[] = {
      {"a<BLOCKQUOTE>q</BLOCKQUOTE>b", {0, 1, 0}, {0, pfNarrowed, 0}},
      {"a<BLOCKQUOTE>q<BLOCKQUOTE>r</BLOCKQUOTE></BLOCKQUOTE>b", {0, 1, 2, 0}, {0, pfNarrowed, pfNarrowed, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Run(c.source);
    std::vector<std::int32_t> levels;
    std::vector<std::uint32_t> narrowed;
    for (auto* p : Paragraphs()) {
      levels.push_back(p->Level);
      narrowed.push_back(p->Flags & pfNarrowed);
    }
    EXPECT_EQ(levels, c.levels);
    EXPECT_EQ(narrowed, c.narrowed);
  }
  // ADDRESS is italic, the text after it upright; LISTING is 9 points.
  Run("<ADDRESS>ad</ADDRESS>b<LISTING>l</LISTING>");
  const auto ps = Paragraphs();
  ASSERT_EQ(ps.size(), 3u);
  EXPECT_NE(ParagraphText(*v_, ps[0]).find("italic}ad"), std::string::npos) << ParagraphText(*v_, ps[0]);
  EXPECT_EQ(Font(ps[1]->Font), "Times New Roman -16 400");
  EXPECT_EQ(ps[2]->Clear & 0x07, 0x01u);
  EXPECT_NE(ParagraphText(*v_, ps[2]).find("{font Courier New -12 400}l"), std::string::npos) << ParagraphText(*v_, ps[2]);
}

// --- Text styles ---------------------------------------------------------------------------------------

TEST_F(Families, StylesShareTheirEffects) {
  struct Case {
    const char* source;
    const char* text;
  };
  const Case cases[] = {
      // The inner end tag leaves bold on; the outer one ends it.
      {"<B>a<B>b</B>c</B>d", "{700}abc{400}d"},
      // STRONG and B share the weight.
      {"<B>a<STRONG>b</STRONG>c</B>d", "{700}ab{400}cd"},
      // The end of TT brings back the font from before TT.
      {"<TT>a<B>b</TT>c</B>d", "{Courier New 400}a{Courier New 700}b{400}cd"},
      {"a</I>b", "ab"},
      {"<DFN>a</DFN>b", "{700}{700 italic}a{400 italic}{400}b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    std::string got = Texts(c.source);
    while (!got.empty() && got.back() == '\n') got.pop_back();
    // Font marks as their weight (and a face other than the default).
    for (std::size_t at; (at = got.find("{font ")) != std::string::npos;) {
      const std::size_t end = got.find('}', at);
      std::string mark = got.substr(at + 6, end - at - 6);
      const std::string base = "Times New Roman -16 ";
      mark = mark.rfind(base, 0) == 0 ? mark.substr(base.size()) : mark.replace(mark.find(" -16"), 4, "");
      got.replace(at, end - at + 1, "{" + mark + "}");
    }
    EXPECT_EQ(got, c.text);
  }
}

// --- FONT ------------------------------------------------------------------------------------------------

TEST_F(Families, FontSizes) {
  struct Case {
    const char* source;
    std::int32_t from;    // points before the tag
    std::int32_t points;  // after it
  };
  const Case cases[] = {
      {"<FONT SIZE=1>x", 12, 9},   {"<FONT SIZE=3>x", 12, 12},  {"<FONT SIZE=7>x", 12, 36},
      {"<FONT SIZE=0>x", 12, 9},   {"<FONT SIZE=9>x", 12, 36},  {"<FONT SIZE=+2>x", 12, 18},
      {"<FONT SIZE=-1>x", 12, 10}, {"<FONT SIZE=+9>x", 12, 36}, {"<FONT SIZE=-9>x", 12, 9},
      {"<FONT SIZE=-4>x", 12, 9},  {"<FONT SIZE=\"2\" >x", 12, 10}, {"<FONT SIZE=x>x", 12, 12},
      // From a size outside the table the nearest one counts (the lower
      // of two).
      {"<FONT SIZE=+1>x", 28, 36}, {"<FONT SIZE=+1>x", 11, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    SCOPED_TRACE(c.from);
    for (std::uint32_t step : kStepSizes) {
      CHTMLCompiler* comp = Start(c.source, step);
      comp->FontRecord.Height = -vgr::MulDiv(c.from, comp->ScreenDpiY, kPointsPerInch);
      const std::int32_t dpi = comp->ScreenDpiY;
      while (comp->Step() == rsBudget) {
      }
      const std::int32_t height = comp->FontRecord.Height;
      comp->Dispose();
      v_->Compiler = nullptr;
      EXPECT_EQ(height, -vgr::MulDiv(c.points, dpi, kPointsPerInch)) << step;
      EXPECT_EQ(Plain(c.source, step), "x");
    }
  }
}

TEST_F(Families, FontColourFaceAndTheEndTag) {
  // COLOR is written at once, the size at the tag's '>'.
  EXPECT_EQ(Texts("<FONT COLOR=red SIZE=5>x</FONT>y"),
            "{color 0000FF}{font Times New Roman -24 400}x{font Times New Roman -16 400}{color FFFFFFFF}y\n");
  // FONT inside B: bold stays after the end of FONT.
  EXPECT_EQ(Texts("<B><FONT SIZE=5>x</FONT>y</B>"),
            "{font Times New Roman -16 700}{font Times New Roman -24 700}x{font Times New Roman -16 700}y"
            "{font Times New Roman -16 400}\n");
  // A FONT without attributes changes nothing.
  EXPECT_EQ(Texts("<FONT>x</FONT>y"), "xy\n");

  struct Case {
    const char* source;
    std::vector<std::string> faces;
    const char* generic;
  };
  const Case cases[] = {
      {"<FONT FACE=\"Verdana, Arial, Helvetica\">", {"Verdana", "Arial", "Helvetica", "", ""}, "Times New Roman"},
      {"<FONT FACE=courier>", {"courier", "", "", "", ""}, "Courier New"},
      {"<FONT FACE=\" Arial ,, x\">", {"Arial", "", "", "", ""}, "Arial"},
      {"<FONT FACE=swiss,helvetica,b,c,d,e>", {"swiss", "HELVETICA", "B", "C", ""}, "Arial"},
      {"<FONT FACE=\"a,b,c,d,e,f\">", {"a", "b", "c", "d", ""}, "Times New Roman"},
      {"<FONT FACE=Times>", {"Times", "", "", "", ""}, "Times New Roman"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    for (std::uint32_t step : kStepSizes) {
      CHTMLCompiler* comp = Start(c.source, step);
      while (comp->Step() == rsBudget) {
      }
      std::vector<std::string> faces;
      for (const auto& face : comp->FaceNames) faces.push_back(face.data());
      const std::string generic = comp->FontRecord.FaceName;
      comp->Dispose();
      v_->Compiler = nullptr;
      EXPECT_EQ(faces, c.faces) << step;
      EXPECT_EQ(generic, c.generic) << step;
    }
  }
}

}  // namespace dv_markup::families_test
