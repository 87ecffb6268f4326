// The data source box: the combo box of the user's data sources and the
// button that starts the ODBC administrator.
#include "qk_odbc/dsn_box.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "qk_odbc_/icons.h"
#include "qk_sdiv/path_boxes.h"
#include "rtbase/case.h"
#include "rtbase/str.h"

// The driver manager last: its headers define BOOL as a macro.
#include <sql.h>
#include <sqlext.h>
#undef BOOL

namespace qk_odbc {

namespace {

// Ctrl+Enter, as the framework codes a key.
constexpr std::uint32_t kCtrlEnter = 0x20D0A;

std::string Bounded(std::uint32_t high, const char* text) {
  return text != nullptr ? std::string(text, rtbase::StrLength(high, text)) : std::string();
}

std::string Folded(std::string s) {
  for (char& c : s) c = char(rtbase::CharUpper(c));
  return s;
}

// The user's data sources as the driver manager lists them.
std::vector<std::string> UserDataSources() {
  std::vector<std::string> names;
  SQLHENV env = nullptr;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return names;
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLCHAR name[kDataSourceNameHigh + 1] = {}, description[256] = {};
  SQLSMALLINT nameLength = 0, descriptionLength = 0;
  for (SQLUSMALLINT direction = SQL_FETCH_FIRST_USER;
       SQL_SUCCEEDED(SQLDataSources(env, direction, name, sizeof name, &nameLength, description, sizeof description,
                                    &descriptionLength));
       direction = SQL_FETCH_NEXT)
    names.emplace_back(reinterpret_cast<const char*>(name), ::strnlen(reinterpret_cast<const char*>(name), kDataSourceNameHigh));
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  return names;
}

}  // namespace

CDataSourceNameBox::~CDataSourceNameBox() {
  if (button_ != nullptr) {
    Forget(button_);
    delete button_;
  }
  if (Combo != nullptr) {
    Forget(Combo);
    delete Combo;
  }
}

void CDataSourceNameBox::Init(const vcore::TRect& rect, std::uint32_t textHigh, const char* text) {
  view::CNodeView::Init(rect);
  Combo = new vcont::CComboBox;
  Combo->Init(vcore::TRect{0, 0, std::max(0, rect.w - kDataSourceButtonWidth), 0});
  Combo->SetAddMethod(1);
  Register(Combo);
  const std::int32_t h = Combo->Rect.h;
  button_ = new vtool::CToolButton;
  button_->Init(vcore::TRect{Combo->Rect.w, 0, kDataSourceButtonWidth, h}, qk_odbc_::PiconSelectDSN,
                qk_odbc_::GiconSelectDSN, cmSelectDataSource, "");
  Register(button_);
  NewRect(vcore::TRect{Rect.x, Rect.y, rect.w, h});
  UpdateDSNList();
  SetDSN(textHigh, text);
}

void CDataSourceNameBox::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && event->Kind != 0 &&
      (((event->Kind & vcore::evAnyCommand) && event->Code == cmSelectDataSource) ||
       (event->Kind == vcore::evKeyDown && vcore::FoldShift(event->Code) == kCtrlEnter))) {
    std::int32_t x = Rect.x, y = Rect.y;
    if (Owner != nullptr) Owner->ConvertToAbs(x, y);
    qk_sdiv::StartDataSourceAdministrator(x, y);
    StopEvent(event);
  }
  view::CNodeView::ReceiveEvent(event);
}

void CDataSourceNameBox::SetSelect(bool selected) {
  view::CNodeView::SetSelect(selected);
  if (selected) UpdateDSNList();
}

void CDataSourceNameBox::SetDSN(std::uint32_t textHigh, const char* text) {
  if (Combo == nullptr) return;
  const std::string t = Bounded(textHigh, text), want = Folded(t);
  std::int32_t found = 1;
  if (!t.empty())
    for (std::int32_t i = 2; i <= Combo->Count(); ++i)
      if (Folded(Combo->GetString(i)).rfind(want, 0) == 0) {
        found = i;
        break;
      }
  Combo->SetSelIndex(found);
  Combo->SetTextString(t.c_str());
  Combo->DisplayUpdate();
}

void CDataSourceNameBox::GetDSN(std::uint32_t textHigh, char* text) {
  std::string t = Combo != nullptr ? Combo->GetTextString() : std::string();
  const std::size_t first = t.find_first_not_of(" \t");
  t = first == std::string::npos ? std::string() : t.substr(first, t.find_last_not_of(" \t") - first + 1);
  rtbase::StrAssign(textHigh, text, std::uint32_t(t.size()), t.c_str());
  if (t.size() <= textHigh) text[t.size()] = 0;
}

void CDataSourceNameBox::UpdateDSNList() {
  if (Combo == nullptr) return;
  const std::string kept = Combo->GetString(Combo->GetSelIndex()).substr(0, kDataSourceNameHigh);
  Combo->DeleteList();
  Combo->AddString("");
  for (const std::string& name : UserDataSources()) Combo->AddString(name.c_str());
  Combo->ListUpdated();
  SetDSN(std::uint32_t(kept.size()), kept.c_str());
}

}  // namespace qk_odbc
