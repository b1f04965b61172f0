#pragma once

#include <QValidator>

namespace zorvik {

// Keeps a name field to text that the records file can keep, so that a name
// comes back from the file as it was entered. Whatever arrives (typed,
// pasted, or committed by an input method) is made to fit rather than
// refused: a line break ends the name, a character Shift-JIS keeps under
// another form takes that form, and a character it cannot hold at all is
// left out on its own, the rest of the text staying.
class TSjisNameValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;

signals:
    // Something visible had to be left out: `characters`, in their order.
    void Dropped(const QString& characters);
};

} // namespace zorvik
