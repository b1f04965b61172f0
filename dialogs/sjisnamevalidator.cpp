#include "dialogs/sjisnamevalidator.h"

#include "platform/sjis.h"

namespace zorvik {

namespace {

struct TFitted {
    QString Text;
    QString Dropped;
    bool Changed = false;
};

TFitted Fit(QStringView text)
{
    TFitted fitted;
    // A lone surrogate would turn into "?" on the way to UTF-8 and pass for
    // a real question mark, so it is left out here.
    QString whole;
    whole.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            whole += c;
            whole += text[++i];
        } else if (c.isSurrogate()) {
            fitted.Dropped += QChar(QChar::ReplacementCharacter);
            fitted.Changed = true;
        } else {
            whole += c;
        }
    }
    const QByteArray utf8 = whole.toUtf8();
    const TSjisFit fit = FitToSjis(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
    fitted.Text = fit.Changed ? QString::fromUtf8(fit.Text.data(), static_cast<qsizetype>(fit.Text.size())) : whole;
    fitted.Dropped += QString::fromUtf8(fit.Dropped.data(), static_cast<qsizetype>(fit.Dropped.size()));
    fitted.Changed |= fit.Changed;
    return fitted;
}

} // namespace

QValidator::State TSjisNameValidator::validate(QString& input, int& pos) const
{
    TFitted fitted = Fit(input);
    if (!fitted.Changed) return Acceptable;
    // The cursor stays after what was entered before it.
    pos = static_cast<int>(Fit(QStringView(input).left(pos)).Text.size());
    input = std::move(fitted.Text);
    if (!fitted.Dropped.isEmpty()) emit const_cast<TSjisNameValidator*>(this)->Dropped(fitted.Dropped);
    return Acceptable;
}

} // namespace zorvik
