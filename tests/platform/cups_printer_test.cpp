// The CUPS printer when libcups cannot be had: the printer is simply not ready, and a job
// is refused, whether the library file is missing or lacks the functions the printer uses.
#include "platform/cups_printer.h"

#include <gtest/gtest.h>

#include <string>

namespace quillory {
namespace {

TEST(CupsPrinterTest, WithoutAUsableLibraryThePrinterIsNotReadyAndRefusesJobs) {
  for (const std::string library : {"libcups-absent.so.2", "libm.so.6"}) {
    CupsPrinter printer(library);
    EXPECT_FALSE(printer.Ready()) << library;
    EXPECT_EQ(printer.PrintJob("Entry 1", "\r\n\r\n        text\r\n"), PrintOutcome::kRefused)
        << library;
    EXPECT_FALSE(printer.Ready()) << library << ", asked again";
  }
}

}  // namespace
}  // namespace quillory
