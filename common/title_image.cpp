#include "common/title_image.h"

#include <string_view>

namespace dwx {

namespace {

// The art, one string per screen row (80 columns). In block rows the marks stand for
// code page 437 blocks: '#' full, '_' lower half, '^' upper half, '.' light, ':' medium and
// '%' dark shade. Text rows are written as they stand.
enum class RowKind { Blank, Border, Title, Text, Ground };

struct ArtRow {
  RowKind kind;
  std::string_view art;
  uint8_t colour = 0;  // Text rows only
};

constexpr uint8_t kBlack = 0x00;
constexpr uint8_t kLightCyan = 0x0B;
constexpr uint8_t kLightRed = 0x0C;
constexpr uint8_t kYellow = 0x0E;
constexpr uint8_t kWhite = 0x0F;
constexpr int kFirstWhistlerColumn = 29;  // "DUST" is yellow, "WHISTLER" light red

constexpr ArtRow kArt[25] = {
    {RowKind::Blank, ""},
    {RowKind::Border,
     "  ____________________________________________________________________________  "},
    {RowKind::Blank, ""},
    {RowKind::Text, "                        ~ The Frontier Is Calling ~", kYellow},
    {RowKind::Blank, ""},
    {RowKind::Title,
     "    ####_ #   # _#### #####   #   # #   # ##### _#### ##### #     ##### ####_   "},
    {RowKind::Title,
     "    #   # #   # #       #     #   # #   #   #   #       #   #     #     #   #   "},
    {RowKind::Title,
     "    #   # #   # ^###_   #     # # # #####   #   ^###_   #   #     ####  ####^   "},
    {RowKind::Title,
     "    #   # #   #     #   #     #_#_# #   #   #       #   #   #     #     #  #    "},
    {RowKind::Title,
     "    ####^ ^###^ ####^   #     ^^ ^^ #   # ##### ####^   #   ##### ##### #   #   "},
    {RowKind::Title,
     "    ..... ..... ..... .....   ..... ..... ..... ..... ..... ..... ..... ....."},
    {RowKind::Blank, ""},
    {RowKind::Border, "              ^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^"},
    {RowKind::Blank, ""},
    {RowKind::Text, "               A Wild West Role-Playing Door for WWIV Bulletin Boards",
     kWhite},
    {RowKind::Blank, ""},
    {RowKind::Text, "          Ride the range, trade at the post, and keep your powder dry.",
     kLightCyan},
    {RowKind::Blank, ""},
    {RowKind::Blank, ""},
    {RowKind::Ground,
     "        .         .          .            .          .           .          "},
    {RowKind::Ground,
     "..........:.........:..........:.........:..........:..........:.............."},
    {RowKind::Ground,
     "::::::::::%:::::::::%::::::::::%:::::::::%::::::::::%::::::::::%::::::::::::::"},
    {RowKind::Ground,
     "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%"},
    {RowKind::Border,
     "^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^"},
    {RowKind::Blank, ""},
};

constexpr uint8_t BlockGlyph(char mark) {
  switch (mark) {
    case '#':
      return 0xDB;
    case '_':
      return 0xDC;
    case '^':
      return 0xDF;
    case '.':
      return 0xB0;
    case ':':
      return 0xB1;
    case '%':
      return 0xB2;
    default:
      return ' ';
  }
}

// The colour rules: title letters yellow then light red over light cyan dust, borders
// light cyan, the ground light red, text rows their own colour; all on black.
constexpr uint8_t CellColour(const ArtRow& row, int column, char mark) {
  switch (row.kind) {
    case RowKind::Blank:
      return kBlack;
    case RowKind::Border:
      return kLightCyan;
    case RowKind::Ground:
      return kLightRed;
    case RowKind::Text:
      return row.colour;
    case RowKind::Title:
      if (mark == '.' || mark == ':' || mark == '%') return kLightCyan;
      return column < kFirstWhistlerColumn ? kYellow : kLightRed;
  }
  return kBlack;
}

constexpr ScreenImage BuildTitleImage() {
  ScreenImage image{};
  for (int y = 0; y < 25; ++y) {
    const ArtRow& row = kArt[y];
    for (int x = 0; x < 80; ++x) {
      const char mark = x < static_cast<int>(row.art.size()) ? row.art[x] : ' ';
      const bool text = row.kind == RowKind::Text;
      uint8_t glyph = text ? static_cast<uint8_t>(mark) : BlockGlyph(mark);
      uint8_t colour = CellColour(row, x, mark);
      if (glyph == ' ') colour = 0x07;  // blanks in plain grey on black
      image[static_cast<size_t>((y * 80 + x) * 2)] = glyph;
      image[static_cast<size_t>((y * 80 + x) * 2 + 1)] = colour;
    }
  }
  return image;
}

constexpr ScreenImage kTitleImage = BuildTitleImage();

}  // namespace

const ScreenImage& TitleImage() { return kTitleImage; }

}  // namespace dwx
