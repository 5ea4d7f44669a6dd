/*
 * Keeps the terms wording as a list of lines and joins that list into one string on request, so
 * both forms come from the same wording and an edit of the list reaches both.
 */
#include "features/account/terms_model.h"

namespace terms {

const QStringList &termsLines()
{
    // Built on the first call and kept until the program ends, which is what makes returning a
    // reference valid. Where one entry spans two source lines, its literals fuse into one string,
    // so the space that ends the first piece keeps the words apart.
    static const QStringList lines{
        QStringLiteral("Kelvora \u2014 Terms of Service (Preview)"),
        QString(),
        QStringLiteral("1. Acceptance"),
        QStringLiteral("By using Kelvora, you agree to these Terms. If you do not agree, do not use the app."),
        QString(),
        QStringLiteral("2. Service Description"),
        QStringLiteral("Kelvora provides monitoring, insights, and optional AI-assisted recommendations for energy "
                       "devices and related services. Certain features may require explicit consent."),
        QString(),
        QStringLiteral("3. User Responsibilities"),
        QStringLiteral("You are responsible for maintaining secure access to your accounts, devices, and wallets, "
                       "and for ensuring any information you provide is accurate."),
        QString(),
        QStringLiteral("4. Consent & Control"),
        QStringLiteral("AI optimization and device control features require explicit consent. You can revoke "
                       "consent at any time from the Consent & Privacy settings."),
        QString(),
        QStringLiteral("5. Third-Party Services"),
        QStringLiteral("Kelvora may integrate third-party services (e.g., on-ramp/off-ramp providers). Their terms "
                       "and policies apply to the portions of the service they provide."),
        QString(),
        QStringLiteral("6. Limitations"),
        QStringLiteral("Kelvora is provided \u201Cas is\u201D without warranties. Kelvora is not responsible for "
                       "device failures, outages, or losses arising from third-party systems."),
        QString(),
        QStringLiteral("7. Changes"),
        QStringLiteral("We may update these Terms. Continued use indicates acceptance of the updated Terms."),
        QString(),
        QStringLiteral("This is placeholder text for the UI build. Replace with final legal copy."),
    };
    return lines;
}

QString termsText()
{
    // join puts line feeds only between entries, so the last one is added here: the entries "A",
    // empty and "B" give "A\n\nB\n". Each call builds the string anew.
    return termsLines().join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace terms
