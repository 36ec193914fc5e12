#pragma once
// Code page 437 text for the web: UTF-8, escaped for HTML or for a JSON string.

#include <string>
#include <string_view>

namespace dwx {

// Code page 437 bytes as UTF-8 (bytes below 32 and 127 as the PC's glyphs).
std::string Cp437ToUtf8(std::string_view cp437);

// Code page 437 bytes as HTML text: UTF-8 with & < > " escaped.
std::string HtmlText(std::string_view cp437);

// Code page 437 bytes as a JSON string with its quotes: UTF-8, control characters escaped.
std::string JsonString(std::string_view cp437);

}  // namespace dwx
