// What pdftotext finds in a PDF file, for the printing tests: its text
// (UTF-8; each page ends with a form feed), and its words with their
// boxes on the page (points from the page's top left) beside the page's
// size.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

inline std::string PdfToText(const std::string& path, const std::string& options) {
  const std::string cmd = "pdftotext -enc UTF-8 " + options + " '" + path + "' - 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  std::string out;
  if (!pipe) return out;
  std::array<char, 4096> buf{};
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe.get())) out.append(buf.data(), n);
  return out;
}

inline std::string PdfText(const std::string& path) { return PdfToText(path, ""); }

struct TPdfWord {
  std::string Text;
  double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
  int Page = 0;  // from 1
};
struct TPdfWords {
  double PageWidth = 0, PageHeight = 0;  // of the first page
  std::vector<TPdfWord> Words;
};

inline TPdfWords PdfWords(const std::string& path) {
  const std::string html = PdfToText(path, "-bbox");
  TPdfWords out;
  const auto number = [&html](std::size_t from, const char* key) {
    const std::size_t at = html.find(key, from);
    return at == std::string::npos ? 0.0 : std::atof(html.c_str() + at + std::string(key).size());
  };
  int page = 0;
  for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
    if (html.compare(at, 6, "<page ") == 0) {
      if (++page == 1) {
        out.PageWidth = number(at, "width=\"");
        out.PageHeight = number(at, "height=\"");
      }
    } else if (html.compare(at, 6, "<word ") == 0) {
      TPdfWord w;
      w.Page = page;
      w.XMin = number(at, "xMin=\"");
      w.YMin = number(at, "yMin=\"");
      w.XMax = number(at, "xMax=\"");
      w.YMax = number(at, "yMax=\"");
      const std::size_t open = html.find('>', at), close = html.find("</word>", at);
      if (open == std::string::npos || close == std::string::npos) break;
      // The words are XHTML text: its entities stand for their characters.
      const std::string raw = html.substr(open + 1, close - open - 1);
      for (std::size_t i = 0; i < raw.size(); ++i) {
        bool taken = false;
        if (raw[i] == '&')
          for (const auto& [entity, c] : {std::pair<const char*, char>{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'},
                                          {"&quot;", '"'}, {"&apos;", '\''}})
            if (raw.compare(i, std::string(entity).size(), entity) == 0) {
              w.Text += c;
              i += std::string(entity).size() - 1;
              taken = true;
              break;
            }
        if (!taken) w.Text += raw[i];
      }
      out.Words.push_back(w);
    }
  }
  return out;
}
