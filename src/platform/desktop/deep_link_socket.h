// Deep links on a desktop: the running game listens on a Unix socket in its data folder, and
// `orbelle --deep-link URL` hands a URL to it there. The socket is the user's alone (mode 0600,
// and a peer of another user is refused), and each connection carries one URL of at most
// kMaxUrlBytes.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class DeepLinkSocket {
  public:
    static constexpr size_t kMaxUrlBytes = 4096;
    static constexpr const char* kFileName = "deeplink.sock";

    // The socket of the game that uses `dataFolder`.
    static std::filesystem::path PathIn(const std::filesystem::path& dataFolder);
    // A URL as it may travel: 1 to kMaxUrlBytes bytes, none of them a control character.
    static bool IsAcceptableUrl(const std::string& url);
    enum class Delivery {
        Delivered,
        // Nothing listens at the path (no socket file, or a stale one): no game runs there.
        NoGame,
        // A game may run there but did not take the URL (it did not answer, its backlog is full,
        // the path or the URL cannot be used). Starting another game would share its data.
        Failed,
    };
    // Hands `url` to the game listening at `path`; the reason in `error` unless delivered.
    static Delivery Send(const std::filesystem::path& path, const std::string& url,
                         std::string* error);

    // Listens at `path`; null (with the reason in `error`) when another game already listens
    // there (`anotherGameListens` then set) or the socket cannot be made. A stale socket file
    // (no one listening) is replaced.
    static std::unique_ptr<DeepLinkSocket> Listen(const std::filesystem::path& path,
                                                  std::string* error,
                                                  bool* anotherGameListens = nullptr);
    ~DeepLinkSocket();
    DeepLinkSocket(const DeepLinkSocket&) = delete;
    DeepLinkSocket& operator=(const DeepLinkSocket&) = delete;

    // The URLs that arrived since the last call, in order; never blocks for long (a sender that
    // stalls is cut off after 200 ms). Refused messages are logged and left out.
    std::vector<std::string> Receive();

  private:
    DeepLinkSocket(int fd, std::filesystem::path path);
    // The URL one accepted connection carried; empty when it is refused.
    std::string ReadOne(int connection);

    int listenFd;
    std::filesystem::path path;
};

}  // namespace Engine
