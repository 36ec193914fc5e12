#include "roster/page_formats.h"

#include <cstdint>

#include "common/colour_table.h"
#include "platform/cp437.h"
#include "sysop/web_text.h"

namespace dwx {

namespace {

// Keeps bit 7 along with the three background bits, so a cell with bit 7 set does not pass for
// black.
uint8_t Background(uint8_t attr) { return attr & 0xF0; }

// The PC's sixteen colours, as a web page shows them.
constexpr const char* kPcColours[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

// Counts the cells up to the last visible one. A trailing space on a coloured background still
// counts, because it shows as a block; a row of black blanks gives 0.
size_t ShownCells(const std::vector<Cell>& cells) {
  size_t end = cells.size();
  while (end > 0 && cells[end - 1].ch == ' ' && Background(cells[end - 1].attr) == 0) --end;
  return end;
}

std::string EncodePage(const TextPage& page, OutputFormat format) {
  PageEncoder encoder(format);
  std::string out;
  encoder.Begin(out);
  for (int r = 0; r < page.rows(); ++r) encoder.Row(page.row(r), out);
  encoder.End(out);
  return out;
}

}  // namespace

bool ParseOutputFormat(std::string_view name, OutputFormat& format) {
  static constexpr std::pair<std::string_view, OutputFormat> kNames[] = {
      {"ans", OutputFormat::kAns},   {"asc", OutputFormat::kAsc},   {"utf8", OutputFormat::kUtf8},
      {"html", OutputFormat::kHtml}, {"json", OutputFormat::kJson},
  };
  for (const auto& [text, value] : kNames) {
    if (name == text) {
      format = value;
      return true;
    }
  }
  return false;
}

void PageEncoder::Begin(std::string& out) {
  if (format_ == OutputFormat::kAns) out += AttributeSet(7);
  current_ = 7;
}

void PageEncoder::Row(const std::vector<Cell>& cells, std::string& out) {
  if (format_ != OutputFormat::kAns) {
    out += format_ == OutputFormat::kUtf8 ? Cp437ToUtf8(RowText(cells)) : RowText(cells);
    out += "\r\n";
    return;
  }
  const size_t end = ShownCells(cells);
  for (size_t i = 0; i < end; ++i) {
    const Cell& cell = cells[i];
    const bool blank = cell.ch == ' ' && Background(cell.attr) == Background(current_);
    if (!blank && cell.attr != current_) {
      out += AttributeChange(current_, cell.attr);
      current_ = cell.attr;
    }
    out += static_cast<char>(cell.ch);
  }
  if (Background(current_) != 0) {
    out += AttributeChange(current_, 7);
    current_ = 7;
  }
  out += "\r\n";
}

void PageEncoder::End(std::string& out) {
  if (format_ == OutputFormat::kAns) out += "\x1b[0m";
}

std::string PageAsAns(const TextPage& page) { return EncodePage(page, OutputFormat::kAns); }

std::string PageAsAsc(const TextPage& page) { return EncodePage(page, OutputFormat::kAsc); }

std::string PageAsUtf8(const TextPage& page) { return EncodePage(page, OutputFormat::kUtf8); }

std::string HtmlHead(std::string_view title, std::string_view extra_style) {
  std::string out =
      "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n<title>";
  out += HtmlText(title);
  out += "</title>\r\n<style>\r\n";
  out +=
      "body { background: #000000; color: #aaaaaa; margin: 1em; }\r\n"
      "pre, table { font-family: \"DejaVu Sans Mono\", Consolas, monospace; }\r\n";
  for (int c = 0; c < 16; ++c) {
    out += ".f" + std::to_string(c) + " { color: " + kPcColours[c] + "; }\r\n";
  }
  // Eight classes are enough because PageRowsHtml masks bit 7 off the background: attribute 0x9F
  // becomes f15 b1.
  for (int c = 0; c < 8; ++c) {
    out += ".b" + std::to_string(c) + " { background: " + kPcColours[c] + "; }\r\n";
  }
  out += extra_style;
  out += "</style>\r\n</head>\r\n<body>\r\n";
  return out;
}

std::string HtmlTail() { return "</body>\r\n</html>\r\n"; }

std::string PageRowsHtml(const TextPage& page) {
  std::string out;
  for (int r = 0; r < page.rows(); ++r) {
    const std::vector<Cell>& cells = page.row(r);
    const size_t end = ShownCells(cells);
    size_t i = 0;
    while (i < end) {
      const uint8_t attr = cells[i].attr;
      std::string run;
      while (i < end && cells[i].attr == attr) run += static_cast<char>(cells[i++].ch);
      out.append("<span class=\"f").append(std::to_string(attr & 15)).append(" b");
      out.append(std::to_string((attr >> 4) & 7)).append("\">").append(HtmlText(run));
      out.append("</span>");
    }
    out += "\r\n";
  }
  return out;
}

std::string PageAsHtml(std::string_view title, const TextPage& page) {
  return HtmlHead(title) + "<pre>" + PageRowsHtml(page) + "</pre>\r\n" + HtmlTail();
}

}  // namespace dwx
