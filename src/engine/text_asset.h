// A text content asset (a level file, a catalogue): read on demand, so listing content costs no
// I/O.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace Engine {

class TextAsset {
  public:
    virtual ~TextAsset() = default;
    // The asset's name for messages (its content-relative path).
    virtual const std::string& Name() const = 0;
    // The whole text; none when it cannot be read (the reason has been logged).
    virtual std::optional<std::string> ReadText() = 0;
    // How many times ReadText touched the underlying storage.
    int ReadCount() const { return readCount; }

  protected:
    int readCount = 0;
};

// An asset whose text is held in memory (tests, generated content).
class InMemoryTextAsset : public TextAsset {
  public:
    InMemoryTextAsset(std::string name, std::string text);
    const std::string& Name() const override { return name; }
    std::optional<std::string> ReadText() override;

  private:
    std::string name;
    std::string text;
};

// An asset backed by a file on disk.
class FileTextAsset : public TextAsset {
  public:
    FileTextAsset(std::string name, std::string path);
    const std::string& Name() const override { return name; }
    std::optional<std::string> ReadText() override;

  private:
    std::string name;
    std::string path;
};

}  // namespace Engine
