// The program object: every subsystem's state in one place, and the platform it runs on.
// A test builds a fresh Program on the scripted platform and drives it by keys.
#pragma once

#include <cstdint>

#include "commands/command_state.h"
#include "console/console.h"
#include "console/text.h"
#include "corpus/corpus.h"
#include "platform/platform.h"

namespace quillory {

struct ViewerState {
  std::uint16_t CurrentEntry = 1;
  std::uint8_t CommandKey = 0;
  bool NoFrame = false;
  std::uint8_t SavedAttr = 0x07;
  // Colour scheme, chosen by StartUp from the display kind.
  std::uint8_t SchemeBright = 15;
  std::uint8_t SchemeBarBack = 4;
  std::uint8_t SchemeNormal = 7;
  std::uint8_t SchemeBack = 1;
  std::uint8_t SchemeAccent = 12;
  std::uint8_t HighlightAttr = 0x30;
};

struct PageState {
  int PageLeft = 0;
  int PageTop = 0;
  int PageBottom = 0;
};

struct MenuState {
  std::uint8_t MenuSelection = 1;
  TitleString MenuTitle;
  TitleString CreditLine;
};

struct Program;
using Command = void (*)(Program&);

// The commands the command loop calls for its letter keys. The commands library fills
// them in (InstallCommands); a key whose command is missing does nothing.
struct CommandSet {
  Command ShowInfoBox = nullptr;   // I
  Command FindCommand = nullptr;   // F, and R with RepeatMode set
  Command SendToFile = nullptr;    // T
  Command GotoCommand = nullptr;   // G
  Command PrintEntry = nullptr;    // P
};

struct Program {
  Program(Platform& platform, const CorpusData& data) : platform(platform), console(platform) {
    corpus.data = &data;
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Platform& platform;
  Console console;
  CorpusState corpus;
  ViewerState viewer;
  PageState page;
  MenuState menu;
  MessageLineState message;
  SearchState search;
  OutputState output;
  CommandSet commands;
};

}  // namespace quillory
