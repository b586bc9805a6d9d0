// The section menu: a window over the entry page listing the ten sections.
#include <algorithm>
#include <string>

#include "platform/keys.h"
#include "text/text.h"
#include "viewer/viewer.h"

namespace quillory {
namespace {

// Placement of one opening of the menu.
struct MenuGeometry {
  int MenuTop = 7;
  int MenuWidth = 0;
  int MenuLeft = 0;
};

// Every row of the menu, from MenuTop as it stands when the menu is drawn (two below its
// starting value): the window's top and bottom, the two rules, the title and credit lines.
struct MenuRows {
  int window_top, upper_rule, title, credit, lower_rule, window_bottom;
};
constexpr MenuRows RowsBelow(int menu_top) {
  return {menu_top - 4, menu_top - 4, menu_top - 3, menu_top - 2, menu_top - 1, menu_top + 12};
}

constexpr int kDrawnMenuTop = MenuGeometry{}.MenuTop + 2;
constexpr MenuRows kMenuRows = RowsBelow(kDrawnMenuTop);
static_assert(kMenuRows.window_top == 5 && kMenuRows.window_bottom == 21);

constexpr int kRuleLength = 53;
constexpr std::size_t kItemTitleWidth = 37;
constexpr char kBarMarker = 16;  // ►
// The lines of the frame a monochrome display draws around the window.
constexpr char kVertical = '\xB3';     // │
constexpr char kHorizontal = '\xC4';   // ─
constexpr char kLeftJoin = '\xC3';     // ├
constexpr char kRightJoin = '\xB4';    // ┤
constexpr char kBottomLeft = '\xC0';   // └
constexpr char kBottomRight = '\xD9';  // ┘

// Item i's row: the items follow the lower rule and one blank row.
constexpr int MenuItemRow(int i) {
  return kDrawnMenuTop + i;
}
static_assert(MenuItemRow(1) == 10 && MenuItemRow(kSectionCount) == 19);

// The title filled with blanks to 37 characters (longer titles stay as they are).
std::string PaddedTitle(const TitleString& title) {
  return title.str() + FillString(' ', static_cast<int>(kItemTitleWidth - title.size()));
}

void DrawMenuItem(ViewerContext& program, const MenuGeometry& g) {
  const ViewerState& v = program.viewer;
  const int i = program.menu.MenuSelection;
  program.console.PutText(g.MenuLeft + 6, MenuItemRow(i), MakeAttr(v.SchemeNormal, v.SchemeBack),
                          "   " + PaddedTitle(program.corpus.SectionTitles[i]));
}

void DrawMenuBar(ViewerContext& program, const MenuGeometry& g) {
  const ViewerState& v = program.viewer;
  const int i = program.menu.MenuSelection;
  program.console.PutText(g.MenuLeft + 6, MenuItemRow(i), MakeAttr(v.SchemeAccent, v.SchemeBarBack),
                          std::string(1, kBarMarker));
  program.console.PutText(g.MenuLeft + 7, MenuItemRow(i), MakeAttr(v.SchemeBright, v.SchemeBarBack),
                          "  " + PaddedTitle(program.corpus.SectionTitles[i]));
}

// Moves the bar to `selection`, redrawing the item it leaves.
void MoveBar(ViewerContext& program, const MenuGeometry& g, int selection) {
  DrawMenuItem(program, g);
  program.menu.MenuSelection = static_cast<std::uint8_t>(selection);
  DrawMenuBar(program, g);
}

// On a monochrome display the window's ground is black like the page's, and the texts of the
// entry beside it would seem to run into the menu: a frame of lines on the window's outer
// columns and bottom row, in the rules' attribute, shows where it ends. Below the upper
// rule, those cells are blanks of the window; the lower rule's two ends become joins.
void DrawMonochromeFrame(ViewerContext& program, const MenuGeometry& g) {
  Console& console = program.console;
  const ViewerState& v = program.viewer;
  const std::uint8_t attr = MakeAttr(v.SchemeAccent, v.SchemeBack);
  const int left = g.MenuLeft;
  const int right = g.MenuLeft + g.MenuWidth + 13;
  const MenuRows rows = RowsBelow(g.MenuTop);
  for (int row = rows.title; row < rows.window_bottom; ++row) {
    const bool rule = row == rows.lower_rule;
    console.PutText(left, row, attr, std::string(1, rule ? kLeftJoin : kVertical));
    console.PutText(right, row, attr, std::string(1, rule ? kRightJoin : kVertical));
  }
  console.PutText(left, rows.window_bottom, attr,
                  kBottomLeft + FillString(kHorizontal, right - left - 1) + kBottomRight);
}

// Opens the menu's window at the drawn MenuTop and draws the rules, the title and credit
// lines, on a monochrome display the frame, the items and the bar.
void DrawSectionMenu(ViewerContext& program, const MenuGeometry& g) {
  Console& console = program.console;
  const ViewerState& v = program.viewer;
  const int L = g.MenuLeft;
  const int W = g.MenuWidth;
  const MenuRows rows = RowsBelow(g.MenuTop);
  console.OpenWindow(L, rows.window_top, L + W + 13, rows.window_bottom, 15, v.SchemeBack,
                     FrameStyle0);
  console.PutText(L, rows.upper_rule, MakeAttr(v.SchemeAccent, v.SchemeBack),
                  FillString('\xDF', kRuleLength));
  console.PutText(L, rows.title, MakeAttr(v.SchemeBright, v.SchemeBack),
                  FillString(' ', kRuleLength));
  console.WriteCentred(L, L + W + 14, rows.title, v.SchemeBright, v.SchemeBack,
                       program.menu.MenuTitle);
  console.WriteCentred(L, L + W + 14, rows.credit, v.SchemeBright, v.SchemeBack,
                       program.menu.CreditLine);
  console.PutText(L, rows.lower_rule, MakeAttr(v.SchemeAccent, v.SchemeBack),
                  FillString(kHorizontal, kRuleLength));
  if (!console.IsColourAdapter()) DrawMonochromeFrame(program, g);
  for (int i = 1; i <= kSectionCount; ++i) {
    console.PutText(L + 7, MenuItemRow(i), MakeAttr(v.SchemeNormal, v.SchemeBack),
                    "  " + program.corpus.SectionTitles[i].str());
  }
  DrawMenuBar(program, g);
}

// Moves the bar with the arrows, Home and End until Enter, Esc or Q, and returns that key;
// F1 and ? show the help window over the menu.
std::uint8_t MoveMenuBar(ViewerContext& program, const MenuGeometry& g) {
  for (;;) {
    const KeyCode read = program.console.ReadKeyCode();
    const std::uint8_t key = UpperCaseChar(read.code);
    if (!read.extended) {
      if (key == keys::kEnter || key == keys::kEsc || key == 'Q') return key;
      if (key == '?') ShowKeyHelp(program);
      continue;
    }
    const int selection = program.menu.MenuSelection;
    switch (key) {
      case keys::kUp:
        MoveBar(program, g, selection == 1 ? kSectionCount : selection - 1);
        break;
      case keys::kDown:
        MoveBar(program, g, selection == kSectionCount ? 1 : selection + 1);
        break;
      case keys::kHome:
        MoveBar(program, g, 1);
        break;
      case keys::kEnd:
        MoveBar(program, g, kSectionCount);
        break;
      case keys::kF1:
        ShowKeyHelp(program);
        break;
      default:
        break;
    }
  }
}

void RunSectionMenu(ViewerContext& program, MenuGeometry g) {
  Console& console = program.console;
  // Hidden before the window saves the cursor, so it stays hidden after the menu closes.
  console.CursorOff();
  g.MenuTop += 2;
  DrawSectionMenu(program, g);
  const std::uint8_t key = MoveMenuBar(program, g);
  console.CloseWindow();
  if (key != keys::kEsc) {
    program.viewer.CurrentEntry = program.corpus.SectionTable[program.menu.MenuSelection];
    LoadEntry(program.corpus, program.viewer.CurrentEntry);
  }
  ShowEntryPage(program);
}

}  // namespace

void SectionMenu(ViewerContext& program) {
  MenuGeometry g;  // MenuTop 7, MenuWidth 0
  for (int i = 1; i <= kSectionCount; ++i) {
    g.MenuWidth = std::max<int>(g.MenuWidth, program.corpus.SectionTitles[i].size());
  }
  g.MenuWidth += 2;
  g.MenuLeft = (80 - g.MenuWidth) / 2 - 6;
  RunSectionMenu(program, g);
  ShowStatusLines(program);
}

}  // namespace quillory
