#include "core/network/access_refused.h"

#include "core/network/api_error.h"
#include "core/network/api_exception.h"

bool accessRefused(const std::exception_ptr &failure)
{
    const auto refused = [](std::optional<int> status) { return status == 401 || status == 403; };
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &e) {
        return refused(e.statusCode());
    } catch (const ApiError &e) {
        return refused(e.statusCode());
    } catch (...) {
    }
    return false;
}
