// Makes every SQLite file of this process refuse writes while a WriteFault lives, as a file
// system remounted read-only under a running server would: connections already open are reached
// too (the pragma of a new connection is not). Reads go on as before.
#pragma once

namespace BackendTest {

class WriteFault {
  public:
    // Connections must be opened after the first WriteFault (any earlier one will do) to be
    // reached: its file layer becomes SQLite's default then and stays so, passing everything
    // through while no fault lives.
    static void Install();
    WriteFault();
    ~WriteFault();
    WriteFault(const WriteFault&) = delete;
    WriteFault& operator=(const WriteFault&) = delete;

    // Writes refused since the file layer was installed.
    static long Refused();
};

}  // namespace BackendTest
