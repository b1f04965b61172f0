#include "sjisnamevalidator.h"

#include "sjis.h"

namespace zorvik {

QValidator::State TSjisNameValidator::validate(QString& input, int&) const
{
    // A stray surrogate would turn into a stand-in character on the way to
    // UTF-8 and so slip past the round-trip check.
    if (!input.isValidUtf16())
        return Invalid;
    const QByteArray utf8 = input.toUtf8();
    return SjisCanHold(std::string_view(utf8.constData(), utf8.size())) ? Acceptable : Invalid;
}

} // namespace zorvik
