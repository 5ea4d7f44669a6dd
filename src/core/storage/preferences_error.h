#pragma once

#include <stdexcept>
#include <string>

// A failure of the preferences store: a stored value of another type than
// the one asked for, an unreadable file, or a write that did not reach disk.
// The text names keys and paths, never values.
class PreferencesError : public std::runtime_error
{
public:
    explicit PreferencesError(const std::string &message) : std::runtime_error(message) { }
};
