// The archive file box driven headless through its modal run: its picture,
// the access check, a second call while it is open, the refreshed list,
// the prepared choice and the copy of a dBase file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "engine_fixture.h"
#include "qk/cp1250.h"
#include "qk_main/session.h"
#include "qk_odbc/dataview.h"
#include "qk_odbc/file_box.h"
#include "qk_odbc_/texts.h"
#include "qk_serv/users.h"
#include "utilkit/storage_new.h"
#include "views/vdata.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vwin.h"
#include "w32/path.h"

namespace {

using namespace qk::literals;
using namespace qk_odbc_test;
using qk_odbc::CArchiveFileBox;

// The user manager of a running application with a login.
class CTestUsers : public qk_serv::CUserManager {
 public:
  void Init(qk_comp::CCompiler*) override {}
  void ShowMinimized() override {}
  void SetInvisible(bool) override {}
};

// An entry that makes a template of its own: a copy of the file with a
// heading, or a failure for a file named in Refuse.
class COwnTemplate : public qk_odbc::CDataViewDescriptor {
 public:
  bool PrepareTemplateFile(qk::DWORD sourceHigh, const char* source, qk::DWORD templateHigh, char* templateFile,
                           qk::DWORD errorHigh, char* error) override {
    const std::string from(source, sourceHigh + 1), to = from + ".tpl";
    if (from.find(Refuse) != std::string::npos && !Refuse.empty()) {
      std::snprintf(error, errorHigh + 1, "%s", "Šablonu nelze vytvořit"_cz);
      return false;
    }
    std::ofstream(w32::MapPathA(to), std::ios::binary) << "TEMPLATE " << from;
    std::snprintf(templateFile, templateHigh + 1, "%s", to.c_str());
    return true;
  }
  std::string Refuse;
};

class FileBox : public EngineTest {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(view::Init_());
    vdata::Init_();
    vdata::DataViewBase->Scan(QK_ODBC_TEST_DATAVIEWS);
  }
  void SetUp() override {
    EngineTest::SetUp();
    if (view::PBackground == nullptr) own_ = std::make_unique<view::CBackground>();
    before_ = view::PBackground->Children();
    panel_.Init(vcore::TRect{20, 20, 300, 200}, vwin::wsTitle | vwin::wsFrame, "Panel");
    view::PBackground->Register(&panel_);
    Instrument.NewRect(vcore::TRect{10, 10, 100, 60});
    panel_.Register(&Instrument);
    std::strcpy(Descriptor.FileName, "TST");
    for (const char* f : {"TSTAB01$.DBF", "TSTAB02K.DBF", "TSTAB0$E.DBF"})
      fs::copy_file(std::string(QK_TEST_DATA_DIR) + "/archive/" + f, Dir / f);
    fs::copy_file(Dir / "TSTAB0$E.DBF", Dir / "TST~ERR~.DBF");
    Present(".ODB", "Prohlížeč"_cz, qk_odbc::dvForDBF | qk_odbc::dvForODBC);
    Present(".XYZ", "Chybějící"_cz, qk_odbc::dvForDBF | qk_odbc::dvDefault);
    Present(".ODB", "Tabulka", qk_odbc::dvForDBF | qk_odbc::dvDefault | qk_odbc::dvDefaultTemplate);
    Present(".ODB", "Jen ODBC", qk_odbc::dvForODBC);
    Make();
    level_ = qk_main::LoginLevel;
  }
  void TearDown() override {
    qk_main::LoginLevel = level_;
    qk_serv::SetUserManagerMaker(nullptr);
    qk_serv::ForgetUserManager();
    unsetenv("QK_DIALOG_ANSWERS");
    panel_.Forget(&Instrument);
    view::PBackground->Forget(&panel_);
    panel_.Done();
    // The DataView windows the viewings left open.
    const std::vector<view::CView*> now = view::PBackground->Children();
    for (view::CView* v : now)
      if (std::find(before_.begin(), before_.end(), v) == before_.end()) {
        view::PBackground->Forget(v);
        v->Done();
        delete v;
      }
    Descriptor.DataViews.DisposeList();
    EngineTest::TearDown();
  }
  void Present(const char* id, const std::string& name, qk::DWORD flags) {
    auto* dv = utilkit::StorageNew<qk_odbc::CDataViewDescriptor>();
    dv->Init({id[0], id[1], id[2], id[3]}, qk::DWORD(name.size() - 1), name.c_str(), flags);
    Descriptor.DataViews.Append(dv);
  }
  // Runs the box with the steps; gives whether it opened.
  bool Run(std::vector<std::function<void(CArchiveFileBox&)>> steps) {
    opened_ = false;
    steps.insert(steps.begin(), [this](CArchiveFileBox&) { opened_ = true; });
    vtest::RunWithSteps<CArchiveFileBox>([&] { Engine->ShowFileBox(); }, std::move(steps));
    return opened_;
  }
  static void Close(CArchiveFileBox& box) { box.EndModal(vcore::cmCancel); }
  static std::vector<std::string> Lines(CArchiveFileBox& box) {
    std::vector<std::string> lines;
    for (std::int32_t i = 1; i <= box.List.Count(); ++i) lines.push_back(box.List.GetString(i));
    return lines;
  }
  // The archive file of an hour of 15 March 2005, the 21st the first line.
  fs::path Hour(int hour) { return Dir / Name(2005, 3, 15, unsigned(hour), 0); }
  void Answers(const std::vector<std::string>& answers) {
    const fs::path script = Dir / "answers.txt";
    std::ofstream out(script);
    for (const std::string& a : answers) out << a << "\n";
    out.close();
    setenv("QK_DIALOG_ANSWERS", script.c_str(), 1);
  }

  bool opened_ = false;
  qk::DWORD level_ = 0;
  std::unique_ptr<view::CBackground> own_;
  std::vector<view::CView*> before_;
  vwin::CWindow panel_;
};

TEST_F(FileBox, ADBaseArchivesBoxLooksAsItsGoldenAndAnODBCArchivesHasNoCopyButton) {
  // The archive in a folder whose path is too long for the status line:
  // it shows the folder and the name only, the same in every run, as the
  // native path the operator finds the file under, with forward slashes.
  const fs::path sub = Dir / "archivni_soubory";
  fs::create_directories(sub);
  for (const std::string& f : Files())
    if (f != sub.filename()) fs::rename(Dir / f, sub / f);
  const std::string d = sub.string() + "/";
  std::strncpy(Red.defaultDir, d.c_str(), sizeof Red.defaultDir - 1);
  std::strncpy(Red.baseDir, d.c_str(), sizeof Red.baseDir - 1);
  Make();
  Run({[&](CArchiveFileBox& box) {
         EXPECT_EQ(std::string(box.Status), "/.../archivni_soubory/" + Name(2005, 3, 15, 21, 0));
         EXPECT_EQ(Lines(box), (std::vector<std::string>{"Data od  15.03.2005 21:00:00", "Data od  15.03.2005 22:00:00",
                                                         "Data od  15.03.2005 23:00:00", "Chybový soubor"_cz}));
         EXPECT_EQ(box.CopyButton.Owner, &box);
         EXPECT_EQ(box.CopyButton.Command, qk_odbc::cmCopyArchiveFile);
         EXPECT_EQ(box.ShowButton.Command, vcore::cmOK);
         EXPECT_EQ(box.CloseButton.Command, vcore::cmCancel);
         // The enabled presentations: the browser for both, the table's
         // template last of those marked first.
         ASSERT_EQ(box.Radios.size(), 4u);
         EXPECT_EQ(box.Group.GetValue(), 1u << 2);
         const std::string golden = std::string(QK_TEST_DATA_DIR) + "/golden/file_box_dbf.png";
         const QImage img = vtest::WindowImage(&box);
         if (const char* u = std::getenv("QK_UPDATE_GOLDEN"); u && std::string(u) == "1") {
           ASSERT_TRUE(vtest::SavePng(img, golden));
         } else {
           std::int64_t differ = 0;
           EXPECT_TRUE(vtest::SameImage(img, vtest::LoadPng(golden), 48, 0.02, &differ)) << differ << " pixels";
         }
       },
       Close});
  Descriptor.EngineKind = qk_odbc::kEngineODBC;
  EXPECT_TRUE(Run({[&](CArchiveFileBox& box) {
                     EXPECT_EQ(box.CopyButton.Owner, nullptr);
                     // Only the entries for ODBC archives are offered.
                     EXPECT_TRUE(box.Radios[1]->IsDisabled());
                     EXPECT_TRUE(box.Radios[2]->IsDisabled());
                     EXPECT_FALSE(box.Radios[3]->IsDisabled());
                     EXPECT_EQ(box.Group.GetValue(), 1u << 0);
                   },
                   Close}));
  Descriptor.EngineKind = qk_odbc::kEngineDBF;
}

// The group's caption carries its hot key ("_PresentationP", default the
// first letter): Alt with it moves the focus from the list onto the chosen
// presentation.
TEST_F(FileBox, TheGroupsHotKeyMovesTheFocusOntoTheChosenPresentation) {
  Run({[&](CArchiveFileBox& box) {
         EXPECT_EQ(box.Group.HotPos, 0);
         box.List.Select();
         ASSERT_TRUE(box.List.IsSelected());
         vtest::KeyPress(&box, 'Z', 0, vcore::kcAlt);
       },
       [&](CArchiveFileBox& box) {
         EXPECT_TRUE(box.Radios[2]->IsSelected());
         EXPECT_FALSE(box.List.IsSelected());
       },
       Close});
}

TEST_F(FileBox, APresentationWhoseDataViewIsMissingIsDisabled) {
  Run({[&](CArchiveFileBox& box) {
         EXPECT_FALSE(box.Radios[0]->IsDisabled());
         EXPECT_TRUE(box.Radios[1]->IsDisabled()) << "no DataView of type .XYZ";
         EXPECT_FALSE(box.Radios[2]->IsDisabled());
         EXPECT_TRUE(box.Radios[3]->IsDisabled()) << "not for dBase archives";
       },
       Close});
}

// Access level 5 against the login levels; without a user manager the box
// always opens.
TEST_F(FileBox, TheAccessLevelIsComparedWithTheLogin) {
  Descriptor.Access = 5;
  struct Case {
    bool users;
    qk::DWORD login;
    bool opens;
  };
  for (const Case c : {Case{true, 7, false}, Case{true, 5, true}, Case{true, 3, true},
                       Case{true, qk_main::kNobodyLoggedIn, false}, Case{false, 7, true}}) {
    qk_serv::ForgetUserManager();
    qk_serv::TUserManagerMaker maker = [] { return static_cast<qk_serv::CUserManager*>(new CTestUsers); };
    qk_serv::SetUserManagerMaker(c.users ? maker : nullptr);
    if (c.users) {
      ASSERT_NE(qk_serv::MakeUserManager(), nullptr);
    }
    qk_main::LoginLevel = c.login;
    testing::internal::CaptureStderr();
    const bool opened = Run({Close});
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(opened, c.opens) << c.users << " " << c.login;
    EXPECT_EQ(log.find("[Upozornění] Nemáte oprávnění k provedení této akce") != std::string::npos, !c.opens)
        << log;
  }
}

TEST_F(FileBox, ASecondCallBringsTheOpenBoxToTheFront) {
  vwin::CWindow other;
  Run({[&](CArchiveFileBox& box) {
         other.Init(vcore::TRect{0, 0, 100, 80}, vwin::wsTitle | vwin::wsFrame, "Jiné"_cz);
         view::PBackground->RegisterFirst(&other);
         ASSERT_NE(view::PBackground->Children().front(), &box);
         Engine->ShowFileBox();
         EXPECT_EQ(view::PBackground->Children().front(), &box);
         EXPECT_EQ(vtest::OpenWindow<CArchiveFileBox>(), &box) << "no second box";
         int boxes = 0;
         for (view::CView* v : view::PBackground->Children()) boxes += dynamic_cast<CArchiveFileBox*>(v) != nullptr;
         EXPECT_EQ(boxes, 1);
       },
       Close});
  view::PBackground->Forget(&other);
  other.Done();
  EXPECT_EQ(Engine->FileBox, nullptr);
}

TEST_F(FileBox, RefreshKeepsTheSelectedLineByItsText) {
  Run({[&](CArchiveFileBox& box) {
         box.List.SetSelIndex(2);
         box.UpdateStatus();
         EXPECT_NE(std::string(box.Status).find(Hour(22).filename().string()), std::string::npos) << box.Status;
         // A file of an earlier hour comes first: the line moves, the selection follows its text.
         fs::copy_file(Dir / "TSTAB01$.DBF", Dir / Name(2005, 3, 15, 20, 0));
         Engine->UpdateFileBox();
         ASSERT_EQ(box.List.Count(), 5);
         EXPECT_EQ(box.List.GetSelIndex(), 3);
         EXPECT_EQ(box.List.GetString(3), "Data od  15.03.2005 22:00:00");
         // The selected file gone: the first line.
         fs::remove(Hour(22));
         Engine->UpdateFileBox();
         EXPECT_EQ(box.List.GetSelIndex(), 1);
       },
       Close});
}

// Show prepares by the chosen entry's flags: the file itself, or the
// engine's template (deleted after the viewing).
TEST_F(FileBox, ShowPreparesTheChoiceByItsFlags) {
  const fs::path received = Dir / "received";
  setenv("QK_ODBC_TEST_RECEIVED", received.c_str(), 1);
  Run({[&](CArchiveFileBox& box) {
         box.List.SetSelIndex(1);
         box.Group.SetValue(1u << 0);
         box.EndModal(vcore::cmOK);
       }});
  EXPECT_EQ(Bytes(received), Bytes(Hour(21))) << "the archive file itself";
  EXPECT_TRUE(fs::exists(Hour(21)));
  fs::remove(received);
  Run({[&](CArchiveFileBox& box) {
         box.List.SetSelIndex(2);
         box.EndModal(vcore::cmOK);  // the default: the table's template
       }});
  const std::string got = Bytes(received);
  EXPECT_NE(got.find("[dv_dbbrowse]"), std::string::npos) << got;
  EXPECT_NE(got.find(Hour(22).filename().string()), std::string::npos) << got;
  for (const std::string& f : Files()) EXPECT_EQ(f.find("~T~M~P~"), std::string::npos) << f;
  // An entry's own template, chosen and shown by clicks; the template goes
  // after the viewing, the archive file stays.
  auto* own = utilkit::StorageNew<COwnTemplate>();
  own->Init({'.', 'O', 'D', 'B'}, 4, "Vlastní"_cz, qk_odbc::dvForDBF | qk_odbc::dvOwnTemplate);
  Descriptor.DataViews.Append(own);
  fs::remove(received);
  Run({[&](CArchiveFileBox& box) {
         ASSERT_EQ(box.Radios.size(), 5u);
         EXPECT_TRUE(vtest::ClickOn(box, *box.Radios[4]));
         EXPECT_EQ(box.Group.GetValue(), 1u << 4);
         EXPECT_TRUE(vtest::ClickOn(box, box.ShowButton));
       }});
  EXPECT_EQ(Bytes(received).rfind("TEMPLATE ", 0), 0u) << Bytes(received);
  EXPECT_NE(Bytes(received).find(Hour(21).filename().string()), std::string::npos);
  for (const std::string& f : Files()) EXPECT_EQ(f.find(".tpl"), std::string::npos) << f;
  EXPECT_TRUE(fs::exists(Hour(21)));
  // A failed preparation: its message, no viewing.
  own->Refuse = Hour(21).filename().string();
  fs::remove(received);
  testing::internal::CaptureStderr();
  Run({[&](CArchiveFileBox& box) {
         box.Group.SetValue(1u << 4);
         box.EndModal(vcore::cmOK);
       }});
  EXPECT_NE(testing::internal::GetCapturedStderr().find("[Upozornění] Šablonu nelze vytvořit"), std::string::npos);
  EXPECT_FALSE(fs::exists(received));
  unsetenv("QK_ODBC_TEST_RECEIVED");
}

TEST_F(FileBox, CopyRefusesTheSourceUnderAnySpellingAndCopiesElsewhere) {
  const std::string source = Hour(21).string(), bytes = Bytes(source);
  // The path as the list holds it, and the same file under other spellings.
  std::string exact = source;
  std::replace(exact.begin(), exact.end(), '/', '\\');
  std::string lower = source;
  for (std::size_t i = Dir.string().size(); i < lower.size(); ++i) lower[i] = char(std::tolower(lower[i]));
  const std::string target = (Dir / "kopie.dbf").string();
  Answers({exact, lower, source, target, "cancel"});
  testing::internal::CaptureStderr();
  Run({[&](CArchiveFileBox& box) {
         box.List.SetSelIndex(1);
         // The button, then the operation itself.
         EXPECT_TRUE(vtest::ClickOn(box, box.CopyButton));
         for (int i = 0; i < 4; ++i) box.Copy();
       },
       Close});
  const std::string log = testing::internal::GetCapturedStderr();
  const std::string refused = "Nelze zkopírovat soubor do souboru stejného jména !";
  std::size_t count = 0;
  for (std::size_t at = log.find(refused); at != std::string::npos; at = log.find(refused, at + 1)) ++count;
  EXPECT_EQ(count, 3u) << log;
  EXPECT_EQ(Bytes(source), bytes) << "the source is kept whole";
  EXPECT_EQ(Bytes(target), bytes);
  EXPECT_FALSE(fs::exists(lower));
  // Nothing selected.
  testing::internal::CaptureStderr();
  Run({[&](CArchiveFileBox& box) {
         box.List.SetSelIndex(0);
         box.Copy();
       },
       Close});
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Nebyl vybrán soubor !"), std::string::npos);
}

}  // namespace
