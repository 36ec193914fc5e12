#pragma once
// A text page in the formats a BBS or a web server shows: ANSI colour in code page 437, plain
// code page 437, plain UTF-8, and an HTML page that shows it in its colours.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "roster/text_page.h"

namespace dwx {

enum class OutputFormat { kAns, kAsc, kUtf8, kHtml, kJson };

// "ans", "asc", "utf8", "html", "json"; false for anything else.
bool ParseOutputFormat(std::string_view name, OutputFormat& format);

// A page's rows in a screen format (kAns, kAsc or kUtf8), one row at a time as they are made,
// so that a long page need not be held whole: Begin, each row, then End give what PageAsAns,
// PageAsAsc or PageAsUtf8 give for the page of those rows. Each row ends in CR LF.
class PageEncoder {
 public:
  explicit PageEncoder(OutputFormat format) : format_(format) {}
  void Begin(std::string& out);
  void Row(const std::vector<Cell>& cells, std::string& out);
  void End(std::string& out);

 private:
  OutputFormat format_;
  uint8_t current_ = 7;  // the attribute the ANSI output is at
};

// Every line ends in CR LF.
std::string PageAsAns(const TextPage& page);
std::string PageAsAsc(const TextPage& page);
std::string PageAsUtf8(const TextPage& page);

// One self-contained HTML document (UTF-8): title (code page 437) in its head, the page in a
// coloured <pre>.
std::string PageAsHtml(std::string_view title, const TextPage& page);

// The head of an HTML document of ours up to and including <body>, and its end.
std::string HtmlHead(std::string_view title, std::string_view extra_style = {});
std::string HtmlTail();

// The HTML of a page's rows: spans of the PC colours, no <pre>.
std::string PageRowsHtml(const TextPage& page);

}  // namespace dwx
