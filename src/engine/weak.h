// A reference to a component or object that can tell when its target has been destroyed.
#pragma once

#include <memory>

namespace Engine {

template <typename T>
class Weak {
  public:
    Weak() = default;
    Weak(T* target)
        : pointer(target), token(target ? target->LifeToken() : std::weak_ptr<void>()) {}

    // The target, or null once it has been destroyed (or was never set).
    T* Get() const { return token.expired() ? nullptr : pointer; }
    // The target when it exists and its removal has not been requested.
    T* Live() const {
        T* t = Get();
        return t && !t->IsRemoved() ? t : nullptr;
    }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }

  private:
    T* pointer = nullptr;
    std::weak_ptr<void> token;
};

}  // namespace Engine
