#pragma once
// A text page in the formats a BBS or a web server shows: ANSI colour in code page 437, plain
// code page 437, plain UTF-8, and an HTML page that shows it in its colours.

#include <string>
#include <string_view>

#include "roster/text_page.h"

namespace dwx {

enum class OutputFormat { kAns, kAsc, kUtf8, kHtml, kJson };

// "ans", "asc", "utf8", "html", "json"; false for anything else.
bool ParseOutputFormat(std::string_view name, OutputFormat& format);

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
