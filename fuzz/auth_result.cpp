// Auth results: the sign-in answer (AuthResult) and the account answer's
// "user" (AppUser), from body bytes as the auth repository reads them.
#include "fuzz_input.h"

#include "models/auth_models.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<QJsonObject> body = fuzz::bodyObject(fuzz::bytesOf(data, size));
    if (!body)
        return 0;
    try {
        AuthResult::fromJson(*body);
    } catch (const DecodingError &) {
    }
    try {
        AppUser::fromJson(json::objectOrEmpty(*body, QStringLiteral("user")));
    } catch (const DecodingError &) {
    }
    return 0;
}
