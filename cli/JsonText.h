#pragma once

#include <nlohmann/json.hpp>

#include <string>

// Documents keep their keys in the order written: what a reader sees first comes first.
using JsonDocument = nlohmann::ordered_json;

// The document as mirolan-cli prints it, indented by two. Text that is not UTF-8 (a path's
// bytes, what sysfs says) gets U+FFFD for its bad bytes: never an invalid document, nor an
// exception.
inline std::string JsonText(const JsonDocument& document)
{
    return document.dump(2, ' ', false, JsonDocument::error_handler_t::replace);
}
