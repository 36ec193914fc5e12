#pragma once
// Code page 437 text for the web: UTF-8 (Cp437ToUtf8 of platform/cp437.h), escaped for HTML or
// for a JSON string.

#include <string>
#include <string_view>

namespace dwx {

// Code page 437 bytes as HTML text: UTF-8 with & < > " escaped.
std::string HtmlText(std::string_view cp437);

// Code page 437 bytes as a JSON string with its quotes: UTF-8, control characters escaped.
std::string JsonString(std::string_view cp437);

}  // namespace dwx
