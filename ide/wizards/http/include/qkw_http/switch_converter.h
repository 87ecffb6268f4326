// The switch converter: HTML over a two-state switch in one of its three
// modes (an image button, a text submit button, a picture that opens a
// value dialog on a double click), the two form calls that set it true or
// false and the expression that shows its value as "0" or "1".
//
// The state pictures are converted to GIF files in the page writer's
// target folder; a picture that cannot be converted keeps its name. Each
// state picture of the image button is centred by its own size (42 pixels,
// the built-in pictures' size, when its conversion fails). The switch's
// texts are escaped for the place they land: script strings inside an
// attribute get the script escape, then the HTML escape.
//
// Ownership, threads and errors: as the converter base (converter.h).
#pragma once

#include "qkw_http/converter.h"

namespace qkw_http {

// The size a state picture is centred by when its conversion fails.
inline constexpr std::int32_t kBuiltInPictureSize = 42;

class CSwitchConverter : public CInstrumentConverter {
 public:
  void WritePageHTML(CPageWriter* writer, INT refresh) override;
  void WriteFormCalls(dv_note::CTextView* view) override;
  void WriteExpressions(dv_note::CTextView* view) override;

 private:
  void WriteIconButton(CPageWriter& w, const std::string& refresh);
  void WriteTextButton(CPageWriter& w);
  void WriteChangeBox(CPageWriter& w, const std::string& refresh);
};

}  // namespace qkw_http
