// Readable type names for messages: "GameManager" and its full form "Tavik.Lintra.GameManager".
#pragma once

#include <string>
#include <typeinfo>

namespace Engine {

// The demangled name with "::" written as ".".
std::string FullTypeName(const std::type_info& type);
// The last part of the full name.
std::string ShortTypeName(const std::type_info& type);

template <typename T>
std::string FullTypeName() {
    return FullTypeName(typeid(T));
}
template <typename T>
std::string ShortTypeName() {
    return ShortTypeName(typeid(T));
}

}  // namespace Engine
