#pragma once
// Readable type names for log lines: "GameManager" rather than a mangled name, namespaces
// dropped ("zephurra::ui::HomeView" -> "HomeView", template arguments likewise).

#include <string>
#include <typeinfo>

namespace engine {

std::string ReadableTypeName(const std::type_info& type);

template <typename T>
std::string TypeName() {
    return ReadableTypeName(typeid(T));
}

}  // namespace engine
