// Marks a time check as waiting for its answer, so a second check started meanwhile (a resume and
// a countdown's end in one frame) can be skipped. A stopped routine frees its frame, which clears
// the mark.
#pragma once

class InFlight {
  public:
    explicit InFlight(bool& running) : flag(running) { flag = true; }
    ~InFlight() { Release(); }
    // The answer is in: checks started from here on run.
    void Release() { flag = false; }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;

  private:
    bool& flag;
};
