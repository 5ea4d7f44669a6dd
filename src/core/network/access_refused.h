#pragma once

#include <exception>

// The server refused the session or the key itself (401, 403). Anything else
// (no answer, a time-out, a 5xx, a broken body, a failing store) says
// nothing about them.
bool accessRefused(const std::exception_ptr &failure);

// The server refused the session (401): it may have ended.
bool sessionRefused(const std::exception_ptr &failure);
