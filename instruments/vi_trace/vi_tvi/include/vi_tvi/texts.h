// The trend viewer instrument's fixed texts: its messages (CP1250, made
// from UTF-8 while compiling, defined in texts.cpp), the colour names of
// its colors block and colour procedures, and the words of its section.
//
// Threads: any (constant data). Errors: none.
#pragma once

namespace vi_tvi {

// Messages.
extern const char (&_NoViewer)[61];
extern const char (&_NoItemName)[30];
extern const char (&_BadItemName)[21];
extern const char (&_BadItemChar)[40];
extern const char (&_NameUsed)[29];
extern const char (&_BadRange)[21];
extern const char (&_BadLength)[19];
extern const char (&_ParameterIgnored)[19];

// The class name, as the ignored icon's log line starts.
inline constexpr char kClassName[] = "trend_viewer";

// Colour names.
inline constexpr char kcText[] = "text";
inline constexpr char kcTitle[] = "title";
inline constexpr char kcBorder[] = "border";
inline constexpr char kcGrid[] = "grid";
inline constexpr char kcBackground[] = "background";
inline constexpr char kcSelected[] = "selected";
inline constexpr char kcSheet[] = "sheet";
inline constexpr char kcLine[] = "line";
inline constexpr char kcValue[] = "value";

// The line style words in the order of their list, and the viewer's codes.
inline constexpr char isLineStyles[] = "full;dot;dashed;dash_dot;dash_dot_dot";
struct TLineStyle {
  const char* Word;
  unsigned Code;
};
inline constexpr TLineStyle kLineStyles[] = {
    {"full", 0}, {"dot", 2}, {"dashed", 1}, {"dash_dot", 3}, {"dash_dot_dot", 4},
};

// The words of the section's lists.
inline constexpr char isContent[] = "title;left_axis;right_axis;x_axis;legend;values;statistics;time_stamp";
inline constexpr char isItemStatus[] = "select;invisible";
inline constexpr char isPrintUnits[] = "inches;centimeters";

}  // namespace vi_tvi
