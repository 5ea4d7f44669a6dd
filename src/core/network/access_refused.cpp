/*
 * Rethrows a stored failure to read its HTTP status, then compares it with 401 and 403; another
 * exception type, or an error without a status, gives an empty optional, which equals neither
 * number.
 */
#include "core/network/access_refused.h"

#include "core/network/api_error.h"
#include "core/network/api_exception.h"

#include <optional>

namespace {

std::optional<int> statusOf(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &e) {
        return e.statusCode();
    } catch (const ApiError &e) {
        return e.statusCode();
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace

bool accessRefused(const std::exception_ptr &failure)
{
    const std::optional<int> status = statusOf(failure);
    return status == 401 || status == 403;
}

bool sessionRefused(const std::exception_ptr &failure)
{
    return statusOf(failure) == 401;
}
