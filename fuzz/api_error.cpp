// API error bodies: a failed response (status and content type from the
// first byte, the rest as its body) → the client's ApiError → the auth
// repository's ApiException → the texts the sign-in, password reset and home
// screens show for it.
#include "fuzz_input.h"

#include "core/network/api_error.h"
#include "core/state/async_value.h"
#include "features/account/password_reset_view.h"
#include "features/account/sign_in_view.h"
#include "features/home/home_logic.h"
#include "repositories/auth_repository.h"

#include <array>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    static constexpr std::array kStatuses{400, 401, 403, 404, 409, 422, 429, 500, 502, 503};
    static const std::array<QByteArray, 4> kContentTypes{
        QByteArrayLiteral("application/json"), QByteArrayLiteral("application/problem+json; charset=utf-8"),
        QByteArrayLiteral("text/plain"), QByteArray()};
    const int status = kStatuses[data[0] % kStatuses.size()];
    const QByteArray &contentType = kContentTypes[(data[0] / kStatuses.size()) % kContentTypes.size()];

    const ResponseBody body = ResponseBody::decode(fuzz::bytesOf(data + 1, size - 1), contentType);
    const ApiError error(ApiError::Kind::BadResponse,
                         QStringLiteral("The server responded with status code %1.").arg(status), status, body);

    const QString deviceText = describeException(std::make_exception_ptr(error));
    home::friendlyHomeError(deviceText);

    const QString authText = describeException(std::make_exception_ptr(AuthRepository::toApiException(error)));
    sign_in::friendlyError(authText);
    password_reset::friendlyError(authText);
    return 0;
}
